#pragma once

#include "kit/qt/Peer.h"

#include <QPixmap>
#include <QWidget>

namespace kit::qt {

// A view that only shows its colour and bitmap, and holds children.
class PlainViewPeer : public QWidget, public Peer {
public:
    PlainViewPeer(PeerId id, Messenger window, QWidget* parent);

    QWidget* Widget() override { return this; }
    void Apply(const ViewState& state) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    const ViewState& State() const { return m_state; }

private:
    ViewState m_state;
    QPixmap m_tile;
};

}
