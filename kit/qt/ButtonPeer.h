#pragma once

#include "kit/qt/Peer.h"
#include "kit/qt/UserFocus.h"

#include <QPushButton>

namespace kit::qt {

class ButtonPeer : public QPushButton, public Peer {
public:
    ButtonPeer(PeerId id, Messenger window, QWidget* parent);

    QWidget* Widget() override { return this; }
    void Apply(const ViewState& state) override;
    // Whether the user moved the keyboard focus here (with Tab): only then
    // does the button take Enter from the window's default button.
    bool FocusedByUser() const { return hasFocus() && m_focus.Chosen(); }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    UserFocus m_focus;
};

}
