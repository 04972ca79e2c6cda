#include "image/TargaRowReader.h"

#include "image/ByteOrder.h"
#include "image/PlainRowWriter.h"
#include "image/TargaRleWriter.h"

#include <cstring>

namespace {

constexpr size_t TrailerLimit = 64 * 1024 * 1024;

const char* Kind(uint8 imageType)
{
    switch (imageType) {
    case 1: return "colour-mapped Targa";
    case 2: return "Targa";
    case 3: return "grey Targa";
    case 9: return "RLE colour-mapped Targa";
    case 10: return "RLE Targa";
    case 11: return "RLE grey Targa";
    }
    return nullptr;
}

}

status_t TargaRowReader::Open(const std::string& path)
{
    m_reason.clear();
    if (status_t opened = m_source.Open(path); opened != B_OK)
        return opened;
    uint8 head[18];
    if (status_t read = m_source.Read(head, sizeof head); read != B_OK)
        return read == B_BAD_DATA ? Fail("is not a Targa image") : read;
    uint8 idLength = head[0];
    uint8 mapType = head[1];
    uint8 imageType = head[2];
    uint16 mapLength = LittleEndian16(head + 5);
    uint8 mapEntryBits = head[7];
    uint16 width = LittleEndian16(head + 12);
    uint16 height = LittleEndian16(head + 14);
    uint8 pixelBits = head[16];
    uint8 descriptor = head[17];
    if (Kind(imageType) == nullptr || mapType > 1 || (pixelBits != 8 && pixelBits != 15 && pixelBits != 16
        && pixelBits != 24 && pixelBits != 32))
        return Fail("is not a Targa image");
    if (width == 0 || height == 0)
        return Fail("is an empty Targa image");

    size_t mapBytes = mapType == 1 ? size_t(mapLength) * ((mapEntryBits + 7) / 8) : 0;
    m_header.assign(head, head + sizeof head);
    m_header.resize(sizeof head + idLength + mapBytes);
    if (status_t read = m_source.Read(m_header.data() + sizeof head, idLength + mapBytes); read != B_OK)
        return read;

    m_width = width;
    m_height = height;
    // Bit 5 of the descriptor puts the origin at the top; without it the
    // bottom row comes first.
    m_bottomUp = (descriptor & 0x20) == 0;
    m_runLength = imageType >= 9;
    m_pixelBytes = (pixelBits + 7) / 8;
    m_rowBytes = size_t(width) * m_pixelBytes;
    m_rowsRead = 0;
    m_packetLeft = 0;
    m_layout = std::to_string(width) + " x " + std::to_string(height) + ", " + std::to_string(pixelBits) + "-bit "
        + Kind(imageType) + (m_bottomUp ? " from the bottom up" : " from the top down");
    if (descriptor & 0x0f)
        m_layout += " with " + std::to_string(descriptor & 0x0f) + " alpha bits";
    return B_OK;
}

status_t TargaRowReader::ReadRow(std::vector<uint8>& row)
{
    if (m_rowsRead >= m_height)
        return Fail("has no more rows", B_ERROR);
    row.resize(m_rowBytes);
    status_t read = m_runLength ? DecodeRow(row) : m_source.Read(row.data(), row.size());
    if (read != B_OK)
        return read;
    m_rowsRead++;
    return B_OK;
}

status_t TargaRowReader::DecodeRow(std::vector<uint8>& row)
{
    uint8* out = row.data();
    int32 left = m_width;
    while (left > 0) {
        if (m_packetLeft == 0) {
            uint8 packet;
            if (status_t read = m_source.ReadByte(packet); read != B_OK)
                return read;
            m_packetIsRun = (packet & 0x80) != 0;
            m_packetLeft = (packet & 0x7f) + 1;
            if (m_packetIsRun) {
                if (status_t read = m_source.Read(m_runPixel, m_pixelBytes); read != B_OK)
                    return read;
            }
        }
        int32 count = m_packetLeft < left ? m_packetLeft : left;
        if (m_packetIsRun) {
            for (int32 i = 0; i < count; i++, out += m_pixelBytes)
                std::memcpy(out, m_runPixel, m_pixelBytes);
        } else {
            if (status_t read = m_source.Read(out, count * m_pixelBytes); read != B_OK)
                return read;
            out += count * m_pixelBytes;
        }
        m_packetLeft -= count;
        left -= count;
    }
    return B_OK;
}

status_t TargaRowReader::ReadRest(std::vector<uint8>& trailer, uint64& trailerOffset)
{
    if (m_runLength) {
        std::vector<uint8> row;
        while (m_rowsRead < m_height) {
            if (status_t read = ReadRow(row); read != B_OK)
                return read;
        }
        if (m_packetLeft > 0)
            return Fail("is damaged: its last run-length packet goes past the image");
    } else {
        if (status_t skipped = m_source.Skip(uint64(m_height - m_rowsRead) * m_rowBytes); skipped != B_OK)
            return skipped;
        m_rowsRead = m_height;
    }
    trailerOffset = m_source.Offset();
    return m_source.ReadToEnd(trailer, TrailerLimit);
}

std::unique_ptr<RowWriter> TargaRowReader::MakeWriter() const
{
    if (m_runLength)
        return std::make_unique<TargaRleWriter>(m_pixelBytes);
    return std::make_unique<PlainRowWriter>();
}
