#include "kit/qt/MenuFieldBar.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace kit::qt {

MenuFieldBar::MenuFieldBar(QWidget* parent)
    : QPushButton(parent)
{
    // Keyboard focus comes by Tab only, as for every button of the kit.
    setFocusPolicy(Qt::TabFocus);
    setAutoDefault(false);
}

void MenuFieldBar::PopUp()
{
    QMenu* popup = menu();
    if (popup == nullptr || popup->isVisible() || !isEnabled())
        return;
    // A click on the bar that closes the menu closes it only.
    popup->setNoReplayFor(this);
    popup->popup(mapToGlobal(QPoint(0, height())));
}

void MenuFieldBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    PopUp();
    event->accept();
}

void MenuFieldBar::focusInEvent(QFocusEvent* event)
{
    m_focus.FocusIn(event->reason());
    QPushButton::focusInEvent(event);
}

void MenuFieldBar::keyPressEvent(QKeyEvent* event)
{
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    bool opens = event->key() == Qt::Key_Space || event->key() == Qt::Key_Down || (enter && m_focus.Chosen());
    if (opens && event->modifiers() == Qt::NoModifier) {
        PopUp();
        return;
    }
    if (enter) {
        event->ignore();
        return;
    }
    // Arrow keys move the focus between buttons; Down does not here.
    QPushButton::keyPressEvent(event);
}

}
