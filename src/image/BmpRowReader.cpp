#include "image/BmpRowReader.h"

#include "image/ByteOrder.h"

#include <cstring>

namespace {

constexpr uint32 HeaderLimit = 64 * 1024 * 1024;
// Rows of more than this are refused, not allocated: POV-Ray's widest
// (a PNG of a million pixels, 16-bit RGBA) take 8 MB.
constexpr uint64 RowLimit = 64 * 1024 * 1024;

}

status_t BmpRowReader::Open(const std::string& path)
{
    m_reason.clear();
    if (status_t opened = m_source.Open(path); opened != B_OK)
        return opened;
    uint8 start[18];
    if (m_source.Read(start, sizeof start) != B_OK || start[0] != 'B' || start[1] != 'M')
        return Fail("is not a BMP image");
    uint32 dataOffset = LittleEndian32(start + 10);
    uint32 infoSize = LittleEndian32(start + 14);
    if (infoSize != 12 && infoSize < 40)
        return Fail("is not a BMP image");
    // In 64 bits: an information header said to be nearly 4 GB long must
    // not wrap around to a few bytes and pass.
    if (dataOffset < 14 + uint64(infoSize) || dataOffset > HeaderLimit)
        return Fail("is damaged: its pixel data is not where its header says");
    m_header.assign(start, start + sizeof start);
    m_header.resize(dataOffset);
    if (status_t read = m_source.Read(m_header.data() + sizeof start, dataOffset - sizeof start); read != B_OK)
        return read;
    const uint8* info = m_header.data() + 14;

    int64 width = 0;
    int64 height = 0;
    uint16 planes = 0;
    uint16 bits = 0;
    uint32 compression = 0;
    if (infoSize == 12) {
        width = LittleEndian16(info + 4);
        height = LittleEndian16(info + 6);
        planes = LittleEndian16(info + 8);
        bits = LittleEndian16(info + 10);
    } else {
        width = static_cast<int32>(LittleEndian32(info + 4));
        height = static_cast<int32>(LittleEndian32(info + 8));
        planes = LittleEndian16(info + 12);
        bits = LittleEndian16(info + 14);
        compression = LittleEndian32(info + 16);
    }
    if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1
        || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return Fail("is damaged: its header gives no valid size or pixel format");
    // BI_RGB, BI_BITFIELDS and BI_ALPHABITFIELDS store every row alike.
    if (compression != 0 && compression != 3 && compression != 6)
        return Fail("is compressed, and the rows of a compressed BMP image cannot be joined", B_NOT_SUPPORTED);
    uint64 rowBytes = (uint64(width) * bits + 31) / 32 * 4;
    if (rowBytes > RowLimit)
        return Fail("is too wide to be joined", B_NOT_SUPPORTED);

    m_width = static_cast<int32>(width);
    m_height = static_cast<int32>(height < 0 ? -height : height);
    m_bottomUp = height > 0;
    m_rowBytes = static_cast<size_t>(rowBytes);
    m_rowsRead = 0;
    m_layout = std::to_string(m_width) + " x " + std::to_string(m_height) + ", " + std::to_string(bits) + "-bit BMP"
        + (compression != 0 ? " with bit masks" : "") + (m_bottomUp ? " from the bottom up" : " from the top down");
    return B_OK;
}
