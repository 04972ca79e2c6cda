#pragma once

#include "image/PlainRowReader.h"

// Rows of a Targa file, uncompressed or run-length encoded: a row is the
// bytes of its pixels, decoded. The header is the 18-byte header with the
// image ID and the colour map; the trailer whatever follows the image data
// (POV-Ray writes a Targa 2.0 extension area and footer there). Run-length
// packets may run on from one row into the next.
//
// Shown, a 32-bit pixel has its alpha where the header says the pixels
// have alpha bits, and a row stored from the right comes from the left.
class TargaRowReader : public PlainRowReader {
public:
    status_t Open(const std::string& path, RowForm form = RowForm::Stored) override;
    status_t ReadRest() override;
    std::unique_ptr<RowWriter> MakeWriter() const override;

protected:
    // A run-length row, decoded.
    status_t ReadStored(std::vector<uint8>& row) override;
    void Show(const uint8* stored, uint8* shown) const override;

private:
    // A pixel of bits bits (15 to 32, or an entry of the colour map) as
    // red, green, blue and alpha.
    void ShowColour(const uint8* pixel, int bits, uint8* shown) const;

    bool m_runLength = false;
    size_t m_pixelBytes = 0;
    // The packet a row stopped in: pixels left, and for a run its pixel.
    int32 m_packetLeft = 0;
    bool m_packetIsRun = false;
    uint8 m_runPixel[4] = {};

    // What the shown form needs of the header.
    uint8 m_imageType = 0;
    int m_pixelBits = 0;
    bool m_alpha = false;
    bool m_fromRight = false;
    size_t m_mapStart = 0;  // where the colour map starts in the header
    uint16 m_mapFirst = 0;
    uint16 m_mapLength = 0;
    int m_mapEntryBits = 0;
};
