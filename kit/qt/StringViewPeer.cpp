/*
 * Draws the state's text over the colour and bitmap painted by its base class.
 */
#include "kit/qt/StringViewPeer.h"

#include "kit/qt/Conversions.h"

#include <QPainter>

namespace kit::qt {

StringViewPeer::StringViewPeer(PeerId id, Messenger window, QWidget* parent)
    : PlainViewPeer(id, std::move(window), parent)
{
}

void StringViewPeer::Apply(const ViewState& state)
{
    // Goes first: it stores the state paintEvent reads, and the accessible name set below must
    // replace the common one.
    PlainViewPeer::Apply(state);
    // Read out as the text it shows.
    setAccessibleName(ToQString(state.text));
}

void StringViewPeer::paintEvent(QPaintEvent* event)
{
    PlainViewPeer::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), static_cast<int>(ToQtAlignment(State().textAlignment)), ToQString(State().text));
}

}
