#pragma once

#include "image/RowReader.h"

#include <zlib.h>

// Rows of a PNG file: the IDAT stream inflated and each row's filter undone,
// so a row is the plain bytes of its pixels. The header is the signature and
// every chunk before the first IDAT (IHDR, gAMA, sRGB, tEXt, ...); the
// trailer every chunk after the last one, through IEND. Every chunk's
// checksum is checked, also those of the rows that are not decoded. Any
// bit depth and colour type will do; interlaced files are refused, since
// their rows are not stored one after the other.
class PngRowReader : public RowReader {
public:
    PngRowReader();
    ~PngRowReader() override;

    status_t Open(const std::string& path) override;
    status_t ReadRow(std::vector<uint8>& row) override;
    status_t ReadRest(std::vector<uint8>& trailer, uint64& trailerOffset) override;

    std::unique_ptr<RowWriter> MakeWriter() const override;

private:
    struct ChunkHead {
        uint32 length = 0;
        char type[5] = {};
    };

    status_t ReadHead(ChunkHead& head);
    // Reads chunk data, keeping the checksum going.
    status_t ReadData(void* into, size_t size);
    // Reads the checksum at the end of the chunk and compares.
    status_t EndChunk(const ChunkHead& head);
    status_t ReadHeader(const ChunkHead& head, const std::vector<uint8>& data);
    // Gives inflate the next compressed bytes of the IDAT chunks.
    status_t FeedInflate();
    void Unfilter(uint8 filter);

    z_stream m_zip {};
    bool m_inflating = false;
    std::vector<uint8> m_compressed;
    ChunkHead m_idat;
    uint32 m_idatLeft = 0;  // bytes of the IDAT chunk at hand not read yet
    bool m_idatEnded = false;  // its checksum is read
    uLong m_crc = 0;
    size_t m_rowBytes = 0;
    size_t m_pixelBytes = 0;
    std::vector<uint8> m_filtered;  // filter byte and row, as inflated
    std::vector<uint8> m_previous;
    int32 m_rowsRead = 0;
};
