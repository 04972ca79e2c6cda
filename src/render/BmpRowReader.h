#pragma once

#include "render/RowReader.h"

// Rows of a BMP file: a row is its pixels with the padding to four bytes,
// as stored. The header is every byte before the pixel data (file header,
// information header, bit masks, colour table); the trailer whatever follows
// the rows, such as a colour profile. Rows are stored from the bottom up
// unless the height is negative. Run-length compressed files are refused.
class BmpRowReader : public RowReader {
public:
    status_t Open(const std::string& path) override;
    status_t ReadRow(std::vector<uint8>& row) override;
    status_t ReadRest(std::vector<uint8>& trailer, uint64& trailerOffset) override;
    std::unique_ptr<RowWriter> MakeWriter() const override;

private:
    size_t m_rowBytes = 0;
    int32 m_rowsRead = 0;
};
