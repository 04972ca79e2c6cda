#include "kit/qt/ButtonPeer.h"

#include "kit/qt/Conversions.h"

#include <QFocusEvent>

namespace kit::qt {

ButtonPeer::ButtonPeer(PeerId id, Messenger window, QWidget* parent)
    : QPushButton(parent)
    , Peer(id, std::move(window))
{
    // Keyboard focus comes by Tab only, so a click leaves Enter to the
    // window's default button.
    setFocusPolicy(Qt::TabFocus);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Report(kControlInvoked); });
}

void ButtonPeer::focusInEvent(QFocusEvent* event)
{
    m_focus.FocusIn(event->reason());
    QPushButton::focusInEvent(event);
}

void ButtonPeer::Apply(const ViewState& state)
{
    setText(ToQString(state.label));
    setDefault(state.isDefault);
    setEnabled(state.enabled);
    ApplyCommon(this, state);
}

}
