#include "image/PngRowWriter.h"

#include "image/RowReader.h"

#include <cstdlib>

namespace {

// libpng's size for the IDAT chunks it writes.
constexpr size_t ChunkSize = 8192;

void PutBigEndian32(uint8* into, uint32 value)
{
    into[0] = static_cast<uint8>(value >> 24);
    into[1] = static_cast<uint8>(value >> 16);
    into[2] = static_cast<uint8>(value >> 8);
    into[3] = static_cast<uint8>(value);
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

PngRowWriter::PngRowWriter(size_t rowBytes, size_t pixelBytes)
    : m_rowBytes(rowBytes)
    , m_pixelBytes(pixelBytes)
    , m_previous(rowBytes, 0)
    , m_filtered(rowBytes + 1)
    , m_trial(rowBytes + 1)
    , m_chunk(ChunkSize)
{
}

PngRowWriter::~PngRowWriter()
{
    if (m_deflating)
        deflateEnd(&m_zip);
}

status_t PngRowWriter::Begin(ByteSink& sink, const RowReader& first)
{
    m_sink = &sink;
    if (deflateInit(&m_zip, Z_DEFAULT_COMPRESSION) != Z_OK)
        return Fail("cannot be compressed: zlib cannot be set up", B_NO_MEMORY);
    m_deflating = true;
    m_zip.next_out = m_chunk.data();
    m_zip.avail_out = static_cast<uInt>(m_chunk.size());
    return m_sink->Write(first.Header());
}

void PngRowWriter::Filter(const std::vector<uint8>& row)
{
    const uint8* up = m_previous.data();
    const uint8* in = row.data();
    size_t bpp = m_pixelBytes;
    uint64 best = UINT64_MAX;
    for (uint8 filter = 0; filter <= 4; filter++) {
        uint8* out = m_trial.data() + 1;
        m_trial[0] = filter;
        uint64 sum = 0;
        for (size_t i = 0; i < m_rowBytes; i++) {
            uint8 left = i >= bpp ? in[i - bpp] : 0;
            uint8 upLeft = i >= bpp ? up[i - bpp] : 0;
            uint8 predicted = 0;
            switch (filter) {
            case 1: predicted = left; break;
            case 2: predicted = up[i]; break;
            case 3: predicted = static_cast<uint8>((left + up[i]) / 2); break;
            case 4: predicted = Paeth(left, up[i], upLeft); break;
            }
            out[i] = static_cast<uint8>(in[i] - predicted);
            sum += out[i] < 128 ? out[i] : 256 - out[i];
        }
        if (sum < best) {
            best = sum;
            m_filtered.swap(m_trial);
        }
    }
}

status_t PngRowWriter::WriteRow(const std::vector<uint8>& row)
{
    if (row.size() != m_rowBytes)
        return Fail("cannot be written: a row has the wrong size");
    Filter(row);
    m_previous = row;
    m_zip.next_in = m_filtered.data();
    m_zip.avail_in = static_cast<uInt>(m_filtered.size());
    return Deflate(Z_NO_FLUSH);
}

status_t PngRowWriter::Deflate(int flush)
{
    for (;;) {
        int deflated = deflate(&m_zip, flush);
        if (deflated == Z_STREAM_ERROR)
            return Fail("cannot be compressed: zlib failed");
        if (m_zip.avail_out == 0) {
            if (status_t written = WriteChunk(m_chunk.data(), m_chunk.size()); written != B_OK)
                return written;
            m_zip.next_out = m_chunk.data();
            m_zip.avail_out = static_cast<uInt>(m_chunk.size());
            continue;
        }
        if (flush == Z_FINISH ? deflated == Z_STREAM_END : m_zip.avail_in == 0)
            return B_OK;
    }
}

status_t PngRowWriter::WriteChunk(const uint8* data, size_t size)
{
    uint8 head[8];
    PutBigEndian32(head, static_cast<uint32>(size));
    head[4] = 'I';
    head[5] = 'D';
    head[6] = 'A';
    head[7] = 'T';
    uLong crc = crc32(0, head + 4, 4);
    crc = crc32(crc, data, static_cast<uInt>(size));
    uint8 tail[4];
    PutBigEndian32(tail, static_cast<uint32>(crc));
    if (status_t written = m_sink->Write(head, sizeof head); written != B_OK)
        return written;
    if (status_t written = m_sink->Write(data, size); written != B_OK)
        return written;
    return m_sink->Write(tail, sizeof tail);
}

status_t PngRowWriter::Finish(const std::vector<uint8>& trailer, uint64)
{
    if (status_t deflated = Deflate(Z_FINISH); deflated != B_OK)
        return deflated;
    size_t left = m_chunk.size() - m_zip.avail_out;
    if (left > 0) {
        if (status_t written = WriteChunk(m_chunk.data(), left); written != B_OK)
            return written;
    }
    return m_sink->Write(trailer);
}
