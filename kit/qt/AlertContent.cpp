#include "kit/qt/AlertContent.h"

#include "kit/app/Message.h"
#include "kit/qt/ApplicationIdentity.h"
#include "kit/qt/Conversions.h"
#include "kit/qt/WindowPeer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace kit::qt {

namespace {

constexpr int TextMinimumWidth = 300;
constexpr int TextMaximumWidth = 520;
// What the window manager's frame may add around the alert.
constexpr int FrameAllowance = 64;

// The text in an area without a frame of its own, as wide as the text wants
// within the alert's limits and as high as its lines: the same as a bare
// label as long as the text fits the screen. Text that does not fit keeps
// the alert on the screen and scrolls, so its buttons stay in reach.
QScrollArea* ScrollingText(QLabel* text, QWidget* window)
{
    auto* area = new QScrollArea(window);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(text);
    area->viewport()->setAutoFillBackground(false);
    text->setAutoFillBackground(false);
    int width = std::clamp(text->sizeHint().width(), TextMinimumWidth, TextMaximumWidth);
    int height = text->heightForWidth(width);
    // The area is sized to the text: a scroll bar it does not need would
    // narrow the text and make it higher than the area.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A word longer than a line still shows, a scroll bar's height lower.
    if (text->minimumSizeHint().width() > width) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        height += area->horizontalScrollBar()->sizeHint().height();
    }
    area->setFixedSize(width, height);
    return area;
}

// Takes the text area's excess height off it, and makes room for its
// scroll bar beside it.
void FitOnScreen(QScrollArea* area, int excess)
{
    if (excess <= 0)
        return;
    int height = std::max(area->height() - excess, area->fontMetrics().lineSpacing() * 3);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setFixedSize(area->width() + area->verticalScrollBar()->sizeHint().width(), height);
}

}

void ShowAlertIn(WindowPeer* window, const AlertState& state, QWidget* owner)
{
    Messenger reports = Messenger::ForPort(state.port);
    auto* layout = new QVBoxLayout(window);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(window);
    QStyle::StandardPixmap which = state.warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation;
    icon->setPixmap(window->style()->standardIcon(which).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
    // The text is shown as it is: whatever it holds is never read as markup.
    auto* text = new QLabel(ToQString(state.text));
    text->setObjectName("alert text");
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QScrollArea* textArea = ScrollingText(text, window);
    row->addWidget(textArea, 1);
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        auto* button = new QPushButton(ToQString(state.buttons[i]), window);
        button->setObjectName(ToQString(state.buttons[i]));
        int32 index = static_cast<int32>(i);
        QObject::connect(button, &QPushButton::clicked, window, [reports, index] {
            BMessage answer(kAlertAnswered);
            answer.AddInt32("index", index);
            reports.Send(answer);
        });
        // The last button is the one Enter presses.
        if (i + 1 == state.buttons.size()) {
            button->setDefault(true);
            button->setFocus();
        }
        // The window presses it for its key (WindowPeer::keyPressEvent).
        if (char key = i < state.shortcuts.size() ? state.shortcuts[i] : 0)
            button->setProperty(AlertShortcutProperty, static_cast<int>(key));
        if (index == state.escapeButton)
            button->setProperty(AlertEscapeProperty, true);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Left without a title, the window system would show the program's
    // file name in the title bar.
    window->setWindowTitle(state.title.empty() ? ApplicationDisplayName() : ToQString(state.title));
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QScreen* screen = owner && owner->screen() ? owner->screen() : QApplication::primaryScreen();
    if (screen) {
        FitOnScreen(textArea, layout->sizeHint().height() - (screen->availableGeometry().height() - FrameAllowance));
        row->invalidate();
        layout->invalidate();
    }
    QSize size = layout->sizeHint();
    window->setFixedSize(size);
    if (screen) {
        // Over the middle of its window, as far as the screen allows: on a
        // large screen an alert in the screen's middle is far from the
        // window it speaks of.
        QRect area = screen->availableGeometry();
        QPoint centre = owner ? owner->geometry().center() : area.center();
        QRect placed(centre - QPoint(size.width() / 2, size.height() / 2), size);
        placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - size.width())));
        // Room above for the title bar the window manager adds, as far as
        // the alert's height leaves any.
        int titleRoom = std::clamp(area.height() - size.height(), 0, FrameAllowance / 2);
        int highest = area.top() + titleRoom;
        placed.moveTop(std::clamp(placed.top(), highest, std::max(highest, area.bottom() - size.height())));
        // The content's place, as with every window's frame: move() would
        // place the window manager's frame there instead.
        window->setGeometry(placed);
    }
    // The window manager keeps it with its window, in front of it.
    if (owner) {
        window->winId();
        if (QWindow* handle = window->windowHandle())
            handle->setTransientParent(owner->windowHandle());
    }
    window->ShowOnScreen();
}

}
