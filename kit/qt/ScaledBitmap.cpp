#include "kit/qt/ScaledBitmap.h"

#include "kit/qt/Peer.h"
#include "kit/qt/QtDisplay.h"

#include <QWidget>

#include <cstdint>
#include <cstring>

namespace kit::qt {

namespace {

// Bitmaps of up to this many pixels are prepared as they are first drawn:
// a few milliseconds at most.
constexpr int64_t PreparedAtOnce = int64_t(1) << 21;

// Whether every pixel's alpha is full. One pass with no early way out,
// which the compiler turns into wide loads.
bool Opaque(const BitmapData& bitmap)
{
    const uint8* bytes = bitmap.pixels.data();
    size_t count = bitmap.pixels.size() / 4;
    uint32_t all = 0xffffffffu;
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, bytes + i * 4, 4);
        all &= pixel;
    }
    // Both pixel layouts keep alpha in each pixel's last byte: the top of a
    // little-endian word.
    return (all >> 24) == 0xffu;
}

}

ScaledBitmap::ScaledBitmap(PeerId owner)
    : m_owner(owner)
{
}

ScaledBitmap::~ScaledBitmap()
{
    // The repaint the thread asks for finds no owner once it has gone.
    if (m_preparing.joinable())
        m_preparing.join();
}

QImage ScaledBitmap::Prepared(const BitmapData& bitmap)
{
    // B_RGBA32's bytes are Qt's ARGB32 on a little-endian machine, and
    // B_RGBA32_BYTES's (red, green, blue, alpha in that order) its
    // RGBA8888; both keep alpha in the last byte. Images are Qt's reentrant
    // classes, safe on any thread.
    bool bytes = bitmap.space == B_RGBA32_BYTES;
    if (Opaque(bitmap)) {
        return QImage(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width * 4,
            bytes ? QImage::Format_RGBX8888 : QImage::Format_RGB32);
    }
    QImage pixels(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width * 4,
        bytes ? QImage::Format_RGBA8888 : QImage::Format_ARGB32);
    return pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ScaledBitmap::PrepareAside(const std::shared_ptr<const BitmapData>& bitmap)
{
    // One at a time: a bitmap that comes while another is prepared waits
    // for it, which only a second large image within moments of the first
    // can make it do.
    if (m_preparing.joinable())
        m_preparing.join();
    // The repaint goes through the display's own queue, as every other
    // thread's requests do: the thread never touches a widget.
    QtDisplay* display = QtDisplay::Current();
    m_preparing = std::thread([this, bitmap, display] {
        QImage prepared = Prepared(*bitmap);
        {
            std::lock_guard guard(m_readyMutex);
            m_readyFor = bitmap;
            m_ready = std::move(prepared);
        }
        display->Post([display, owner = m_owner] {
            if (Peer* peer = display->FindPeer(owner))
                peer->Widget()->update();
        });
    });
}

QImage ScaledBitmap::At(const std::shared_ptr<const BitmapData>& bitmap, QSize size)
{
    if (bitmap != m_source) {
        m_source = bitmap;
        m_prepared = QImage();
        m_scaled = QImage();
        if (int64_t(bitmap->width) * bitmap->height <= PreparedAtOnce)
            m_prepared = Prepared(*bitmap);
        else
            PrepareAside(bitmap);
    }
    if (m_prepared.isNull()) {
        std::lock_guard guard(m_readyMutex);
        if (m_readyFor != m_source)
            return QImage();
        m_prepared = std::move(m_ready);
        m_ready = QImage();
        m_readyFor.reset();
    }
    if (m_scaled.size() != size)
        m_scaled = m_prepared.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_scaled;
}

}
