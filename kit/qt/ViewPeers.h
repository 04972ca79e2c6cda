#pragma once

// Every kind of view's counterpart, and the one place that picks among them.

#include "kit/qt/BoxPeer.h"
#include "kit/qt/ButtonPeer.h"
#include "kit/qt/CheckBoxPeer.h"
#include "kit/qt/MenuFieldPeer.h"
#include "kit/qt/PictureButtonPeer.h"
#include "kit/qt/PlainViewPeer.h"
#include "kit/qt/StringViewPeer.h"
#include "kit/qt/TextControlPeer.h"

namespace kit::qt {

Peer* MakeViewPeer(PeerId id, const Messenger& window, const ViewState& state, QWidget* parent);

}
