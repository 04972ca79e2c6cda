#include "kit/qt/PlainViewPeer.h"

#include "kit/qt/Conversions.h"

#include <QImage>
#include <QPainter>

namespace kit::qt {

PlainViewPeer::PlainViewPeer(PeerId id, Messenger window, QWidget* parent)
    : QWidget(parent)
    , Peer(id, std::move(window))
{
}

void PlainViewPeer::Apply(const ViewState& newState)
{
    if (newState.viewBitmap != state.viewBitmap) {
        tile = QPixmap();
        if (const BitmapData* bitmap = newState.viewBitmap.get(); bitmap && bitmap->width > 0) {
            QImage image(bitmap->pixels.data(), bitmap->width, bitmap->height, bitmap->width * 4,
                QImage::Format_ARGB32);
            tile = QPixmap::fromImage(image);
        }
    }
    state = newState;
    ApplyCommon(this, state);
    update();
}

void PlainViewPeer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (state.viewColor.alpha > 0)
        painter.fillRect(rect(), ToQColor(state.viewColor));
    if (!tile.isNull()) {
        if (state.viewBitmapOptions & B_TILE_BITMAP)
            painter.drawTiledPixmap(rect(), tile);
        else
            painter.drawPixmap(0, 0, tile);
    }
}

}
