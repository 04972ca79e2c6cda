#pragma once

#include "kit/qt/PlainViewPeer.h"

namespace kit::qt {

// A view with a border, and its label set into the top edge.
class BoxPeer : public PlainViewPeer {
public:
    BoxPeer(PeerId id, Messenger window, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}
