#pragma once

#include "image/RowWriter.h"

// Writes a run-length encoded Targa file: the first file's header, each row
// encoded on its own (no packet runs on into the next row, as Targa 2.0
// requires), and the first file's trailer, whose offsets into
// itself (footer, extension area, developer directory) are moved by the
// change in the image data's size.
class TargaRleWriter : public RowWriter {
public:
    explicit TargaRleWriter(size_t pixelBytes);

    status_t Begin(ByteSink& sink, const RowReader& first) override;
    status_t WriteRow(const std::vector<uint8>& row) override;
    status_t Finish(const RowReader& top) override;

private:
    size_t m_pixelBytes;
    std::vector<uint8> m_encoded;
};
