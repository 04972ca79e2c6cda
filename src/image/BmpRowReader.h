#pragma once

#include "image/PlainRowReader.h"

// Rows of a BMP file: a row is its pixels with the padding to four bytes,
// as stored. The header is every byte before the pixel data (file header,
// information header, bit masks, colour table); the trailer whatever follows
// the rows, such as a colour profile. Rows are stored from the bottom up
// unless the height is negative. Run-length compressed files are refused.
//
// Shown, a 32-bit pixel's fourth byte is its alpha, as POV-Ray writes it;
// bit masks, where the file has them, say where each sample is.
class BmpRowReader : public PlainRowReader {
public:
    status_t Open(const std::string& path, RowForm form = RowForm::Stored) override;

protected:
    void Show(const uint8* stored, uint8* shown) const override;

private:
    // Takes the colour table and the bit masks from the header.
    status_t ReadShownLayout(uint32 infoSize, uint32 compression, uint32 colours);

    struct Mask {
        uint32 bits = 0;
        int shift = 0;
        uint32 maximum = 0;
    };
    static Mask MaskOf(uint32 bits);
    static uint8 Sample(uint32 pixel, const Mask& mask, uint8 missing);

    uint16 m_bits = 0;
    std::vector<uint8> m_palette;  // red, green, blue, alpha for each entry
    Mask m_masks[4];  // red, green, blue, alpha; no bits for none
};
