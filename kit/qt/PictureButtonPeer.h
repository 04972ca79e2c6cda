#pragma once

#include "kit/qt/Peer.h"
#include "kit/qt/ScaledBitmap.h"

#include <QAbstractButton>

class QPainter;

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
    void DrawPicture(QPainter& painter, const PictureData& picture);
    // While the button has the keyboard focus.
    void DrawFocus(QPainter& painter);

    ViewState m_state;
    ScaledBitmap m_scaled;
};

}
