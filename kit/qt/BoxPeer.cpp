/*
 * Paints a border and a label over what the plain view has already drawn, reading both from the
 * current state at each paint.
 */
#include "kit/qt/BoxPeer.h"

#include "kit/qt/Conversions.h"

#include <QPainter>

namespace kit::qt {

BoxPeer::BoxPeer(PeerId id, Messenger window, QWidget* parent)
    : PlainViewPeer(id, std::move(window), parent)
{
}

void BoxPeer::paintEvent(QPaintEvent* event)
{
    PlainViewPeer::paintEvent(event);
    const ViewState& state = State();
    if (state.border == B_NO_BORDER && state.label.empty())
        return;
    QPainter painter(this);
    QFontMetrics metrics(font());
    // With a label the top edge drops by half the text's height, so that the line meets the
    // label's middle: a height of 16 puts it at 8.
    int top = state.label.empty() ? 0 : metrics.height() / 2;
    // A one-pixel pen draws one pixel beyond the rectangle's size, so without the -1 the right and
    // bottom lines would fall outside the widget.
    QRect outline = rect().adjusted(0, top, -1, -1);
    QColor base = ToQColor(state.viewColor);
    if (state.border == B_FANCY_BORDER) {
        // An etched line: dark, with a light one just inside it.
        painter.setPen(base.darker(150));
        painter.drawRect(outline.adjusted(0, 0, -1, -1));
        painter.setPen(base.lighter(130));
        painter.drawRect(outline.adjusted(1, 1, 0, 0));
    } else if (state.border == B_PLAIN_BORDER) {
        painter.setPen(base.darker(150));
        painter.drawRect(outline);
    }
    if (!state.label.empty()) {
        QString text = ToQString(state.label);
        QRect area(8, 0, metrics.horizontalAdvance(text) + 6, metrics.height());
        // Filled after the border, to break the line behind the text.
        painter.fillRect(area, base);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignCenter, text);
    }
}

}
