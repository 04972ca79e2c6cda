#pragma once

#include "image/PlainRowReader.h"

// Rows of a binary PPM (P6) or PGM (P5) file: a row is its samples as
// stored, one byte each, or two for a maximum above 255. The header is the
// text before the samples with its comments (POV-Ray writes its version and
// the render date there); the trailer whatever follows the rows. Shown,
// samples are scaled from the file's largest to 255.
class PpmRowReader : public PlainRowReader {
public:
    status_t Open(const std::string& path, RowForm form = RowForm::Stored) override;

protected:
    void Show(const uint8* stored, uint8* shown) const override;

private:
    // Reads a number of the header, after blanks and comments, and the one
    // blank that ends it.
    status_t ReadNumber(uint32& value);
    status_t ReadHeaderByte(uint8& byte);

    int m_channels = 0;
    uint32 m_maximum = 0;
};
