#include "kit/qt/FocusStyle.h"

#include <QPainter>
#include <QPen>
#include <QStyleOption>

namespace kit::qt {

FocusStyle::FocusStyle(const QString& key)
    : QProxyStyle(key)
{
}

void FocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
    const QWidget* widget) const
{
    if (element != CE_PushButton) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The style's own focus frame, which it draws only once the keyboard has
    // moved the focus, is left out: the first focus of a window would look
    // unlike the later ones, and a focused button like the default one.
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        QStyleOptionButton plain(*button);
        plain.state &= ~State_KeyboardFocusChange;
        QProxyStyle::drawControl(element, &plain, painter, widget);
    } else {
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    if (!(option->state & State_HasFocus))
        return;
    // Inside the bevel, apart from the ring a default button has around it.
    DrawFocusMark(painter, option->palette, option->rect.adjusted(3, 3, -4, -4));
}

void DrawFocusMark(QPainter* painter, const QPalette& palette, const QRect& inside)
{
    if (inside.width() < 4 || inside.height() < 4)
        return;
    painter->save();
    QPen pen(palette.color(QPalette::Active, QPalette::Highlight).darker(120));
    pen.setStyle(Qt::DotLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawRect(inside);
    painter->restore();
}

}
