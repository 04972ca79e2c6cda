#pragma once

#include "image/RowWriter.h"

// The writer of the types whose rows are kept as they are read: PPM, BMP,
// uncompressed Targa, and Radiance HDR, whose reader gives each row as a
// scanline record that can stand on its own. Header and trailer are the
// first file's, byte for byte: the offsets they hold still point right,
// since the rows take the same room as in that file (HDR rows may not, and
// HDR has no offsets).
class PlainRowWriter : public RowWriter {
public:
    status_t Begin(ByteSink& sink, const RowReader& first) override;
    status_t WriteRow(const std::vector<uint8>& row) override;
    status_t Finish(const RowReader& top) override;
};
