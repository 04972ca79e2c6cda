#pragma once

#include "kit/qt/Peer.h"

#include <QCheckBox>

namespace kit::qt {

// A check box. The click goes to the control, which flips its value; the
// box shows the value the control then holds.
class CheckBoxPeer : public QCheckBox, public Peer {
public:
    CheckBoxPeer(PeerId id, Messenger window, QWidget* parent);

    QWidget* Widget() override { return this; }
    void Apply(const ViewState& state) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewState m_state;
};

}
