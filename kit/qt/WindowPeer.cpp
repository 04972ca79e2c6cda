#include "kit/qt/WindowPeer.h"

#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/qt/AlertContent.h"
#include "kit/qt/ApplicationIdentity.h"
#include "kit/qt/Conversions.h"
#include "kit/qt/QtDisplay.h"
#include "kit/qt/ViewPeers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVariant>
#include <QWheelEvent>

namespace kit::qt {

namespace {

// A modal window is answered, not put away or enlarged: it asks the window
// manager for a title and a close button only, which leaves more of a small
// window's title bar to its title.
// NOTE: openbox 3.6 keeps its minimise button, and a maximise button that
// does nothing, on every window with a title bar, whatever the window asks.
Qt::WindowFlags FlagsFor(window_type type)
{
    if (type != B_MODAL_WINDOW)
        return Qt::Window;
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
}

}

WindowPeer::WindowPeer(PeerId id, const WindowState& state)
    : QWidget(nullptr, FlagsFor(state.type))
    , Peer(id, Messenger::ForPort(state.port))
    , m_application(Messenger::ForPort(state.application))
    , m_resizable((state.flags & B_NOT_RESIZABLE) != B_NOT_RESIZABLE)
{
    if (state.type == B_MODAL_WINDOW)
        setWindowModality(Qt::ApplicationModal);
    setWindowTitle(ToQString(state.title));
    setObjectName(ToQString(state.title));
    if (QIcon icon = ApplicationIcon(); !icon.isNull())
        setWindowIcon(icon);
    SetFrame(state.frame, 0);
}

WindowPeer::~WindowPeer() = default;

void WindowPeer::SetFrame(BRect frame, int32 serial)
{
    m_appliedSerial = serial;
    QRect geometry = ToQRect(frame);
    if (!m_resizable)
        setFixedSize(geometry.size());
    setGeometry(geometry);
}

void WindowPeer::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    if (!m_resizable)
        return;
    setMinimumSize(ToPixels(minWidth), ToPixels(minHeight));
    setMaximumSize(std::min(ToPixels(maxWidth), QWIDGETSIZE_MAX), std::min(ToPixels(maxHeight), QWIDGETSIZE_MAX));
}

void WindowPeer::SetDefaultButton(PeerId button)
{
    m_defaultButton = button;
}

void WindowPeer::SetEscapeButton(PeerId button)
{
    m_escapeButton = button;
}

void WindowPeer::ShowOnScreen()
{
    show();
    raise();
    activateWindow();
}

void WindowPeer::ReportFrame()
{
    BMessage message(kFrameChanged);
    message.AddRect("frame", FromQRect(geometry()));
    message.AddInt32("serial", m_appliedSerial);
    Reports().Send(message);
}

void WindowPeer::closeEvent(QCloseEvent* event)
{
    // The window decides: it is asked, on its own thread, whether to quit.
    event->ignore();
    Reports().Send(BMessage(B_QUIT_REQUESTED));
}

void WindowPeer::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    ReportFrame();
}

void WindowPeer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ReportFrame();
}

void WindowPeer::RequestAbout() const
{
    m_application.Send(BMessage(B_ABOUT_REQUESTED));
}

void WindowPeer::contextMenuEvent(QContextMenuEvent* event)
{
    // Views that have a menu of their own (a text field's) take the event
    // before it reaches the window.
    if (!m_application.IsValid()) {
        QWidget::contextMenuEvent(event);
        return;
    }
    // NOTE: popup, not exec: the display thread never waits in a nested
    // loop while the windows' requests queue up behind it.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("window menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* about = menu->addAction(AboutItemLabel(), this, [this] { RequestAbout(); });
    about->setShortcut(QKeySequence(Qt::Key_F1));
    menu->popup(event->globalPos());
    event->accept();
}

void WindowPeer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && m_application.IsValid()) {
        RequestAbout();
        return;
    }
    // Escape dismisses: it clicks the window's Escape button, or does
    // nothing in a window without one.
    if (event->key() == Qt::Key_Escape) {
        if (QPushButton* escape = EscapeButton(); escape && escape->isEnabled())
            escape->click();
        else
            QWidget::keyPressEvent(event);
        return;
    }
    // An alert's button with a character of its own takes that key.
    for (auto* push : findChildren<QPushButton*>()) {
        QVariant key = push->property(AlertShortcutProperty);
        if (!key.isValid() || key.toInt() == B_ESCAPE || !push->isEnabled())
            continue;
        if (event->text() == QString(QChar(key.toInt()))) {
            push->click();
            return;
        }
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A button the user has moved the keyboard focus to takes Enter itself;
    // otherwise the window's default button does.
    if (auto* focused = dynamic_cast<ButtonPeer*>(QApplication::focusWidget());
        focused && focused->window() == this && focused->FocusedByUser()) {
        focused->click();
        return;
    }
    if (Peer* button = QtDisplay::Current()->FindPeer(m_defaultButton)) {
        if (auto* push = dynamic_cast<QPushButton*>(button->Widget()); push && push->isEnabled()) {
            push->click();
            return;
        }
    }
    // An alert's buttons are the display's own, not views: its default one
    // takes Enter wherever in the alert the focus is, also in its text.
    for (auto* push : findChildren<QPushButton*>()) {
        if (push->isDefault() && push->isEnabled()) {
            push->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

QPushButton* WindowPeer::EscapeButton() const
{
    if (Peer* button = QtDisplay::Current()->FindPeer(m_escapeButton))
        return dynamic_cast<QPushButton*>(button->Widget());
    // An alert's buttons are the display's own, not views.
    for (auto* push : findChildren<QPushButton*>()) {
        if (push->property(AlertEscapeProperty).toBool())
            return push;
    }
    return nullptr;
}

void WindowPeer::wheelEvent(QWheelEvent* event)
{
    // The platform counts wheel steps, positive towards the user.
    BMessage message(B_MOUSE_WHEEL_CHANGED);
    message.AddFloat("be:wheel_delta_x", -event->angleDelta().x() / 120.0f);
    message.AddFloat("be:wheel_delta_y", -event->angleDelta().y() / 120.0f);
    Reports().Send(message);
    event->accept();
}

}
