#include "image/PngRowReader.h"

#include "image/PngRowWriter.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8 Signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
// More than any header or trailer of a real image holds; it keeps a damaged
// length from asking for gigabytes.
constexpr size_t ChunkLimit = 64 * 1024 * 1024;
// Rows of more than this are refused, not allocated: POV-Ray's widest
// (a PNG of a million pixels, 16-bit RGBA) take 8 MB.
constexpr size_t RowLimit = 64 * 1024 * 1024;
constexpr size_t CompressedPart = 64 * 1024;

uint32 BigEndian32(const uint8* bytes)
{
    return uint32(bytes[0]) << 24 | uint32(bytes[1]) << 16 | uint32(bytes[2]) << 8 | bytes[3];
}

void AppendBigEndian32(std::vector<uint8>& into, uint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        into.push_back(static_cast<uint8>(value >> shift));
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

const char* ColourName(uint8 colourType)
{
    switch (colourType) {
    case 0: return "grey";
    case 2: return "RGB";
    case 3: return "palette";
    case 4: return "grey and alpha";
    case 6: return "RGBA";
    }
    return nullptr;
}

int Channels(uint8 colourType)
{
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    }
    return 1;
}

bool DepthAllowed(uint8 colourType, uint8 depth)
{
    switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    }
    return false;
}

uint8 Paeth(uint8 left, uint8 up, uint8 upLeft)
{
    int estimate = left + up - upLeft;
    int toLeft = std::abs(estimate - left);
    int toUp = std::abs(estimate - up);
    int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

}

PngRowReader::PngRowReader()
    : m_compressed(CompressedPart)
{
}

PngRowReader::~PngRowReader()
{
    if (m_inflating)
        inflateEnd(&m_zip);
}

status_t PngRowReader::ReadHead(ChunkHead& head)
{
    uint8 bytes[8];
    if (status_t read = m_source.Read(bytes, sizeof bytes); read != B_OK)
        return read;
    head.length = BigEndian32(bytes);
    std::memcpy(head.type, bytes + 4, 4);
    head.type[4] = '\0';
    if (head.length > 0x7fffffffu || !IsLetter(head.type[0]) || !IsLetter(head.type[1]) || !IsLetter(head.type[2])
        || !IsLetter(head.type[3]))
        return Fail("is damaged: a chunk's head is not valid");
    m_crc = crc32(0, bytes + 4, 4);
    return B_OK;
}

status_t PngRowReader::ReadData(void* into, size_t size)
{
    // NOTE: crc32 with no buffer gives the checksum's start value, not the
    // one it was given: an empty chunk (IEND) reads nothing.
    if (size == 0)
        return B_OK;
    if (status_t read = m_source.Read(into, size); read != B_OK)
        return read;
    m_crc = crc32(m_crc, static_cast<const Bytef*>(into), static_cast<uInt>(size));
    return B_OK;
}

status_t PngRowReader::EndChunk(const ChunkHead& head)
{
    uint8 bytes[4];
    if (status_t read = m_source.Read(bytes, sizeof bytes); read != B_OK)
        return read;
    if (BigEndian32(bytes) != m_crc)
        return Fail(std::string("is damaged: the checksum of its ") + head.type + " chunk is wrong");
    return B_OK;
}

status_t PngRowReader::Open(const std::string& path)
{
    m_reason.clear();
    if (status_t opened = m_source.Open(path); opened != B_OK)
        return opened;
    uint8 signature[8];
    if (m_source.Read(signature, sizeof signature) != B_OK || std::memcmp(signature, Signature, 8) != 0)
        return Fail("is not a PNG image");
    m_header.assign(signature, signature + 8);

    bool first = true;
    for (;;) {
        ChunkHead head;
        if (status_t read = ReadHead(head); read != B_OK)
            return read;
        if (first && (std::strcmp(head.type, "IHDR") != 0 || head.length != 13))
            return Fail("is damaged: it does not start with an IHDR chunk");
        if (std::strcmp(head.type, "IDAT") == 0 && !first) {
            m_idat = head;
            m_idatLeft = head.length;
            break;
        }
        if (std::strcmp(head.type, "IEND") == 0)
            return Fail("has no image data");
        if (m_header.size() + head.length > ChunkLimit)
            return Fail(std::string("is damaged: its ") + head.type + " chunk is too long");
        std::vector<uint8> data(head.length);
        if (status_t read = ReadData(data.data(), data.size()); read != B_OK)
            return read;
        if (status_t ended = EndChunk(head); ended != B_OK)
            return ended;
        if (first) {
            if (status_t parsed = ReadHeader(head, data); parsed != B_OK)
                return parsed;
            first = false;
        }
        AppendBigEndian32(m_header, head.length);
        m_header.insert(m_header.end(), head.type, head.type + 4);
        m_header.insert(m_header.end(), data.begin(), data.end());
        AppendBigEndian32(m_header, static_cast<uint32>(m_crc));
    }

    if (m_inflating)
        inflateEnd(&m_zip);
    m_zip = {};
    if (inflateInit(&m_zip) != Z_OK)
        return Fail("cannot be decompressed: zlib cannot be set up", B_NO_MEMORY);
    m_inflating = true;
    m_idatEnded = false;
    m_filtered.assign(m_rowBytes + 1, 0);
    m_previous.assign(m_rowBytes, 0);
    m_rowsRead = 0;
    return B_OK;
}

status_t PngRowReader::ReadHeader(const ChunkHead&, const std::vector<uint8>& data)
{
    uint32 width = BigEndian32(data.data());
    uint32 height = BigEndian32(data.data() + 4);
    uint8 depth = data[8];
    uint8 colourType = data[9];
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return Fail("is damaged: its IHDR chunk gives no valid size");
    if (!DepthAllowed(colourType, depth) || data[10] != 0 || data[11] != 0)
        return Fail("is damaged: its IHDR chunk gives no valid pixel format");
    if (data[12] == 1)
        return Fail("is interlaced, and the rows of an interlaced PNG image cannot be joined", B_NOT_SUPPORTED);
    if (data[12] != 0)
        return Fail("is damaged: its IHDR chunk gives no valid interlace method");
    uint64 bits = uint64(width) * Channels(colourType) * depth;
    if ((bits + 7) / 8 > RowLimit)
        return Fail("is too wide to be joined", B_NOT_SUPPORTED);
    m_width = static_cast<int32>(width);
    m_height = static_cast<int32>(height);
    m_bottomUp = false;
    m_rowBytes = static_cast<size_t>((bits + 7) / 8);
    m_pixelBytes = Channels(colourType) * depth >= 8 ? Channels(colourType) * depth / 8 : 1;
    m_layout = std::to_string(width) + " x " + std::to_string(height) + ", " + std::to_string(depth) + "-bit "
        + ColourName(colourType) + " PNG";
    return B_OK;
}

status_t PngRowReader::FeedInflate()
{
    while (m_idatLeft == 0) {
        if (!m_idatEnded) {
            if (status_t ended = EndChunk(m_idat); ended != B_OK)
                return ended;
            m_idatEnded = true;
        }
        ChunkHead head;
        if (status_t read = ReadHead(head); read != B_OK)
            return read;
        if (std::strcmp(head.type, "IDAT") != 0)
            return Fail("is damaged: its image data ends after " + std::to_string(m_rowsRead) + " of "
                + std::to_string(m_height) + " rows");
        m_idat = head;
        m_idatLeft = head.length;
        m_idatEnded = false;
    }
    size_t part = m_idatLeft < m_compressed.size() ? m_idatLeft : m_compressed.size();
    if (status_t read = ReadData(m_compressed.data(), part); read != B_OK)
        return read;
    m_idatLeft -= static_cast<uint32>(part);
    m_zip.next_in = m_compressed.data();
    m_zip.avail_in = static_cast<uInt>(part);
    return B_OK;
}

status_t PngRowReader::ReadRow(std::vector<uint8>& row)
{
    if (m_rowsRead >= m_height)
        return Fail("has no more rows", B_ERROR);
    m_zip.next_out = m_filtered.data();
    m_zip.avail_out = static_cast<uInt>(m_filtered.size());
    while (m_zip.avail_out > 0) {
        if (m_zip.avail_in == 0) {
            if (status_t fed = FeedInflate(); fed != B_OK)
                return fed;
        }
        int inflated = inflate(&m_zip, Z_NO_FLUSH);
        if (inflated == Z_STREAM_END && m_zip.avail_out > 0)
            return Fail("is damaged: its image data ends after " + std::to_string(m_rowsRead) + " of "
                + std::to_string(m_height) + " rows");
        if (inflated != Z_OK && inflated != Z_STREAM_END && inflated != Z_BUF_ERROR)
            return Fail(std::string("is damaged: its image data cannot be decompressed (")
                + (m_zip.msg ? m_zip.msg : "zlib error " + std::to_string(inflated)) + ")");
    }
    if (m_filtered[0] > 4)
        return Fail("is damaged: row " + std::to_string(m_rowsRead + 1) + " has an unknown filter type");
    Unfilter(m_filtered[0]);
    m_rowsRead++;
    row = m_previous;
    return B_OK;
}

void PngRowReader::Unfilter(uint8 filter)
{
    // The row is undone into m_previous, which held the row above it.
    uint8* up = m_previous.data();
    const uint8* in = m_filtered.data() + 1;
    size_t bpp = m_pixelBytes;
    size_t count = m_rowBytes;
    switch (filter) {
    case 0:
        std::memcpy(up, in, count);
        break;
    case 1:
        for (size_t i = 0; i < count; i++)
            up[i] = static_cast<uint8>(in[i] + (i >= bpp ? up[i - bpp] : 0));
        break;
    case 2:
        for (size_t i = 0; i < count; i++)
            up[i] = static_cast<uint8>(in[i] + up[i]);
        break;
    case 3:
        for (size_t i = 0; i < count; i++)
            up[i] = static_cast<uint8>(in[i] + ((i >= bpp ? up[i - bpp] : 0) + up[i]) / 2);
        break;
    case 4:
        // up[i - bpp] is already this row's, so the pixel above-left is
        // kept aside before it is overwritten.
        {
            uint8 aboveLeft[8] = {};
            for (size_t i = 0; i < count; i++) {
                size_t slot = i % bpp;
                uint8 above = up[i];
                uint8 left = i >= bpp ? up[i - bpp] : 0;
                up[i] = static_cast<uint8>(in[i] + Paeth(left, above, aboveLeft[slot]));
                aboveLeft[slot] = above;
            }
        }
        break;
    }
}

status_t PngRowReader::ReadRest(std::vector<uint8>& trailer, uint64& trailerOffset)
{
    // The rows that are left are not decoded: every IDAT chunk is read for
    // its checksum only.
    std::vector<uint8> part(CompressedPart);
    ChunkHead head = m_idat;
    for (;;) {
        while (m_idatLeft > 0) {
            size_t size = m_idatLeft < part.size() ? m_idatLeft : part.size();
            if (status_t read = ReadData(part.data(), size); read != B_OK)
                return read;
            m_idatLeft -= static_cast<uint32>(size);
        }
        if (!m_idatEnded) {
            if (status_t ended = EndChunk(m_idat); ended != B_OK)
                return ended;
            m_idatEnded = true;
        }
        if (status_t read = ReadHead(head); read != B_OK)
            return read;
        if (std::strcmp(head.type, "IDAT") != 0)
            break;
        m_idat = head;
        m_idatLeft = head.length;
        m_idatEnded = false;
    }

    trailerOffset = m_source.Offset() - 8;
    trailer.clear();
    for (;;) {
        if (std::strcmp(head.type, "IDAT") == 0)
            return Fail("is damaged: its IDAT chunks do not follow one another");
        if (trailer.size() + head.length > ChunkLimit)
            return Fail(std::string("is damaged: its ") + head.type + " chunk is too long");
        std::vector<uint8> data(head.length);
        if (status_t read = ReadData(data.data(), data.size()); read != B_OK)
            return read;
        if (status_t ended = EndChunk(head); ended != B_OK)
            return ended;
        AppendBigEndian32(trailer, head.length);
        trailer.insert(trailer.end(), head.type, head.type + 4);
        trailer.insert(trailer.end(), data.begin(), data.end());
        AppendBigEndian32(trailer, static_cast<uint32>(m_crc));
        if (std::strcmp(head.type, "IEND") == 0)
            return B_OK;
        if (status_t read = ReadHead(head); read != B_OK)
            return read;
    }
}

std::unique_ptr<RowWriter> PngRowReader::MakeWriter() const
{
    return std::make_unique<PngRowWriter>(m_rowBytes, m_pixelBytes);
}
