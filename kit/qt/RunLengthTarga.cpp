/*
 * Checks the header, then unpacks run and literal packets into a QImage one pixel at a time. A
 * read offset and a count of finished pixels advance together, and both are checked before a
 * packet's pixels are read or stored. Data that fails a check gives a null image, not a partial
 * one.
 */
#include "kit/qt/RunLengthTarga.h"

#include <cstdint>

namespace kit::qt {

namespace {

constexpr int HeaderSize = 18;
constexpr uint8_t RunLengthTrueColour = 10;
constexpr uint8_t TopLeftOrigin = 0x20;
constexpr uint8_t RunPacket = 0x80;

uint16_t Little16(const uint8_t* at)
{
    // Low byte first: 0x80 then 0x02 gives 128 + 512 = 640.
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

}

QImage DecodeRunLengthTarga(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    const auto size = static_cast<size_t>(data.size());
    if (size < HeaderSize)
        return {};
    uint8_t idLength = bytes[0];
    uint8_t colourMapType = bytes[1];
    uint8_t imageType = bytes[2];
    int width = Little16(bytes + 12);
    int height = Little16(bytes + 14);
    int depth = bytes[16];
    uint8_t descriptor = bytes[17];
    if (colourMapType != 0 || imageType != RunLengthTrueColour || (depth != 24 && depth != 32) || width == 0
        || height == 0)
        return {};
    const size_t pixelSize = static_cast<size_t>(depth / 8);
    bool alpha = depth == 32;
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};

    // The id field may reach past the end of the data; the first check in the loop catches that.
    size_t at = HeaderSize + idLength;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t done = 0;
    // Packets may run on from one row into the next: pixels are counted
    // over the whole image, stored from the bottom row up unless the
    // descriptor says the top comes first.
    auto put = [&](const uint8_t* pixel) {
        // In a 4 by 3 image stored bottom up, pixel 9 is row 2, column 1, and lands on y 0.
        int row = static_cast<int>(done / static_cast<size_t>(width));
        int column = static_cast<int>(done % static_cast<size_t>(width));
        int y = (descriptor & TopLeftOrigin) ? row : height - 1 - row;
        QRgb colour = alpha ? qRgba(pixel[2], pixel[1], pixel[0], pixel[3]) : qRgb(pixel[2], pixel[1], pixel[0]);
        reinterpret_cast<QRgb*>(image.scanLine(y))[column] = colour;
        ++done;
    };
    while (done < pixels) {
        if (at >= size)
            return {};
        uint8_t packet = bytes[at++];
        // The low seven bits hold the count less one: 0x83 repeats one pixel four times, 0x03
        // precedes four separate pixels.
        size_t count = static_cast<size_t>(packet & 0x7F) + 1;
        if (count > pixels - done)
            return {};
        if (packet & RunPacket) {
            // The offset is at most size here, so the subtraction cannot wrap.
            if (size - at < pixelSize)
                return {};
            for (size_t i = 0; i < count; ++i)
                put(bytes + at);
            at += pixelSize;
        } else {
            if ((size - at) / pixelSize < count)
                return {};
            for (size_t i = 0; i < count; ++i, at += pixelSize)
                put(bytes + at);
        }
    }
    return image;
}

}
