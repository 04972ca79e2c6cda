/*
 * Extends the plain view peer with its own handling of applied state and painting.
 */
#pragma once

#include "kit/qt/PlainViewPeer.h"

namespace kit::qt {

class StringViewPeer : public PlainViewPeer {
public:
    StringViewPeer(PeerId id, Messenger window, QWidget* parent);

    void Apply(const ViewState& state) override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}
