#pragma once

#include "render/RowReader.h"

// Rows of a binary PPM (P6) or PGM (P5) file: a row is its samples as
// stored, one byte each, or two for a maximum above 255. The header is the
// text before the samples with its comments (POV-Ray writes its version and
// the render date there); the trailer whatever follows the rows.
class PpmRowReader : public RowReader {
public:
    status_t Open(const std::string& path) override;
    status_t ReadRow(std::vector<uint8>& row) override;
    status_t ReadRest(std::vector<uint8>& trailer, uint64& trailerOffset) override;
    std::unique_ptr<RowWriter> MakeWriter() const override;

private:
    // Reads a number of the header, after blanks and comments, and the one
    // blank that ends it.
    status_t ReadNumber(uint32& value);
    status_t ReadHeaderByte(uint8& byte);

    size_t m_rowBytes = 0;
    int32 m_rowsRead = 0;
};
