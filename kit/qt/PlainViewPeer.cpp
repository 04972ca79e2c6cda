/*
 * Apply keeps the latest state and asks for a repaint; paintEvent then lays the colour down first
 * and the bitmap over it.
 */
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
    // The pointers are compared, not the pixels: the pixmap is made anew only when another bitmap
    // is set.
    if (newState.viewBitmap != m_state.viewBitmap) {
        m_tile = QPixmap();
        if (const BitmapData* bitmap = newState.viewBitmap.get(); bitmap && bitmap->width > 0)
            m_tile = QPixmap::fromImage(ToQImage(*bitmap));
    }
    m_state = newState;
    ApplyCommon(this, m_state);
    update();
}

void PlainViewPeer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // With alpha 0 nothing is filled, and what lies behind shows through.
    if (m_state.viewColor.alpha > 0)
        painter.fillRect(rect(), ToQColor(m_state.viewColor));
    if (!m_tile.isNull()) {
        if (m_state.viewBitmapOptions & B_TILE_BITMAP)
            painter.drawTiledPixmap(rect(), m_tile);
        else
            painter.drawPixmap(0, 0, m_tile);
    }
}

}
