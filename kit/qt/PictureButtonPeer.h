#pragma once

#include "kit/qt/Peer.h"

#include <QAbstractButton>

namespace kit::qt {

// A button drawn by the picture of its state.
class PictureButtonPeer : public QAbstractButton, public Peer {
public:
    PictureButtonPeer(PeerId id, Messenger window, QWidget* parent);

    QWidget* Widget() override { return this; }
    void Apply(const ViewState& state) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewState m_state;
};

}
