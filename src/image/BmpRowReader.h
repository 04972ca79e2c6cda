#pragma once

#include "image/PlainRowReader.h"

// Rows of a BMP file: a row is its pixels with the padding to four bytes,
// as stored. The header is every byte before the pixel data (file header,
// information header, bit masks, colour table); the trailer whatever follows
// the rows, such as a colour profile. Rows are stored from the bottom up
// unless the height is negative. Run-length compressed files are refused.
class BmpRowReader : public PlainRowReader {
public:
    status_t Open(const std::string& path) override;

};
