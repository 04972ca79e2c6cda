#pragma once

#include "image/RowReader.h"

#include <memory>

// Rows of a JPEG file, decoded by libjpeg-turbo: stored, red, green and
// blue bytes; shown, with alpha 255. A JPEG's rows are not kept as they
// are: its writer encodes them anew. Files that end early are refused, as
// are CMYK ones.
class JpegRowReader : public RowReader {
public:
    JpegRowReader();
    ~JpegRowReader() override;
    JpegRowReader(const JpegRowReader&) = delete;
    JpegRowReader& operator=(const JpegRowReader&) = delete;

    status_t Open(const std::string& path, RowForm form = RowForm::Stored) override;
    status_t ReadRow(std::vector<uint8>& row) override;
    status_t ReadRest() override;
    std::unique_ptr<RowWriter> MakeWriter() const override;

    // libjpeg's side, for its callbacks.
    struct Decoder;
    status_t Feed(uint8* into, size_t size, size_t& got) { return m_source.ReadSome(into, size, got); }

private:
    template <typename Step> bool Guarded(Step step);
    status_t Failed();

    std::unique_ptr<Decoder> m_decoder;
    int32 m_rowsRead = 0;
};
