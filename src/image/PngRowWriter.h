#pragma once

#include "image/RowWriter.h"

#include <zlib.h>

// Writes a PNG file: the first file's header chunks as they were, the rows
// filtered and deflated into new IDAT chunks, then the first file's trailer
// chunks. Each row gets the filter that libpng's heuristic would pick, the
// one whose bytes have the smallest sum taken as signed values.
class PngRowWriter : public RowWriter {
public:
    PngRowWriter(size_t rowBytes, size_t pixelBytes);
    ~PngRowWriter() override;

    status_t Begin(ByteSink& sink, const RowReader& first) override;
    status_t WriteRow(const std::vector<uint8>& row) override;
    status_t Finish(const std::vector<uint8>& trailer, uint64 trailerOffset) override;

private:
    void Filter(const std::vector<uint8>& row);
    status_t Deflate(int flush);
    status_t WriteChunk(const uint8* data, size_t size);

    size_t m_rowBytes;
    size_t m_pixelBytes;
    z_stream m_zip {};
    bool m_deflating = false;
    std::vector<uint8> m_previous;
    std::vector<uint8> m_filtered;  // filter byte and row
    std::vector<uint8> m_trial;
    std::vector<uint8> m_chunk;  // deflated bytes not yet in a chunk
};
