#pragma once

#include "image/RowReader.h"

// Rows of a Targa file, uncompressed or run-length encoded: a row is the
// bytes of its pixels, decoded. The header is the 18-byte header with the
// image ID and the colour map; the trailer whatever follows the image data
// (POV-Ray writes a Targa 2.0 extension area and footer there). Run-length
// packets may run on from one row into the next.
class TargaRowReader : public RowReader {
public:
    status_t Open(const std::string& path) override;
    status_t ReadRow(std::vector<uint8>& row) override;
    status_t ReadRest(std::vector<uint8>& trailer, uint64& trailerOffset) override;
    std::unique_ptr<RowWriter> MakeWriter() const override;

private:
    status_t DecodeRow(std::vector<uint8>& row);

    bool m_runLength = false;
    size_t m_pixelBytes = 0;
    size_t m_rowBytes = 0;
    int32 m_rowsRead = 0;
    // The packet a row stopped in: pixels left, and for a run its pixel.
    int32 m_packetLeft = 0;
    bool m_packetIsRun = false;
    uint8 m_runPixel[4] = {};
};
