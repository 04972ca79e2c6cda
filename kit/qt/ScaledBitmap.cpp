#include "kit/qt/ScaledBitmap.h"

#include <cstdint>
#include <cstring>

namespace kit::qt {

namespace {

// Whether every pixel's alpha is full. One pass with no early way out,
// which the compiler turns into wide loads: a few milliseconds for a large
// image, against many times that for scaling it premultiplied.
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
    // B_RGBA32 keeps alpha in each pixel's last byte: the top of a
    // little-endian word.
    return (all >> 24) == 0xffu;
}

}

void ScaledBitmap::Prepare(const std::shared_ptr<const BitmapData>& bitmap)
{
    m_source = bitmap;
    m_scaled = QImage();
    // B_RGBA32's bytes are Qt's ARGB32 on a little-endian machine.
    QImage pixels(bitmap->pixels.data(), bitmap->width, bitmap->height, bitmap->width * 4,
        Opaque(*bitmap) ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (pixels.format() == QImage::Format_RGB32)
        m_prepared = pixels;
    else
        m_prepared = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QImage& ScaledBitmap::At(const std::shared_ptr<const BitmapData>& bitmap, QSize size)
{
    if (bitmap != m_source)
        Prepare(bitmap);
    if (m_scaled.size() != size)
        m_scaled = m_prepared.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_scaled;
}

}
