/*
 * Builds the peer that matches a view's kind; the rest of the state is not passed on to it.
 */
#include "kit/qt/ViewPeers.h"

namespace kit::qt {

Peer* MakeViewPeer(PeerId id, const Messenger& window, const ViewState& state, QWidget* parent)
{
    switch (state.kind) {
    case PeerKind::Box: return new BoxPeer(id, window, parent);
    case PeerKind::StringView: return new StringViewPeer(id, window, parent);
    case PeerKind::Button: return new ButtonPeer(id, window, parent);
    case PeerKind::TextControl: return new TextControlPeer(id, window, parent);
    case PeerKind::MenuField: return new MenuFieldPeer(id, window, parent);
    case PeerKind::PictureButton: return new PictureButtonPeer(id, window, parent);
    case PeerKind::CheckBox: return new CheckBoxPeer(id, window, parent);
    case PeerKind::Plain: break;
    }
    // Plain and a value outside the enum both end here, so a peer comes back in every case.
    return new PlainViewPeer(id, window, parent);
}

}
