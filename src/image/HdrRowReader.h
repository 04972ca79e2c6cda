#pragma once

#include "image/RowReader.h"

// Rows of a Radiance HDR (RGBE) file. A row is given as a scanline record
// that can be written as it is: a new-style run-length scanline (it starts
// with 2, 2 and the width, and decodes on its own) or a flat one is the
// file's own bytes; a scanline with old-style runs, which may repeat a pixel
// of the row before, is decoded and encoded anew. The header is the text
// through the resolution line; rows are stored from the top down for "-Y"
// and from the bottom up for "+Y". Files stored by columns are refused.
// Shown, the pixels are tone-mapped as ShownLinear says.
class HdrRowReader : public RowReader {
public:
    status_t Open(const std::string& path, RowForm form = RowForm::Stored) override;
    status_t ReadRow(std::vector<uint8>& row) override;
    status_t ReadRest() override;
    std::unique_ptr<RowWriter> MakeWriter() const override;

private:
    status_t ReadLine(std::string& line);
    status_t ReadRunLengthRecord(const uint8* start, std::vector<uint8>& record);
    status_t ReadFlatRecord(const uint8* start, std::vector<uint8>& record);
    void Show(std::vector<uint8>& row) const;

    int32 m_rowsRead = 0;
    std::vector<uint8> m_pixels;  // the row's pixels, decoded
    bool m_havePrevious = false;  // m_pixels holds the row before
    std::vector<uint8> m_record;
};
