#pragma once

#include "image/PlainRowReader.h"

// Rows of a binary PPM (P6) or PGM (P5) file: a row is its samples as
// stored, one byte each, or two for a maximum above 255. The header is the
// text before the samples with its comments (POV-Ray writes its version and
// the render date there); the trailer whatever follows the rows.
class PpmRowReader : public PlainRowReader {
public:
    status_t Open(const std::string& path) override;

private:
    // Reads a number of the header, after blanks and comments, and the one
    // blank that ends it.
    status_t ReadNumber(uint32& value);
    status_t ReadHeaderByte(uint8& byte);
};
