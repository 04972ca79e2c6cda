/*
 * Shows a check box from the last applied state and reports each click to the window.
 */
#include "kit/qt/CheckBoxPeer.h"

#include "kit/qt/Conversions.h"

#include <QPainter>

namespace kit::qt {

CheckBoxPeer::CheckBoxPeer(PeerId id, Messenger window, QWidget* parent)
    : QCheckBox(parent)
    , Peer(id, std::move(window))
{
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QCheckBox::clicked, this, [this] { Report(kControlInvoked); });
}

void CheckBoxPeer::Apply(const ViewState& state)
{
    // Kept because painting happens later and needs the view colour then.
    m_state = state;
    setText(ToQString(state.label));
    // Setting the value from here does not emit clicked, so applying a state sends no report back.
    setChecked(state.value != 0);
    setEnabled(state.enabled);
    ApplyCommon(this, state);
    update();
}

void CheckBoxPeer::paintEvent(QPaintEvent* event)
{
    // On the colour of the view it stands in, as every view does.
    QPainter(this).fillRect(rect(), ToQColor(m_state.viewColor));
    QCheckBox::paintEvent(event);
}

}
