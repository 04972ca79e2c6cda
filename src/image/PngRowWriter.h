#pragma once

#include "image/RowWriter.h"

struct png_struct_def;
struct png_info_def;

// Writes a PNG file through libpng from the rows a PngRowReader gives in
// the stored form: the first file's IHDR values, palette and chunks before
// the image data as they were, the rows filtered and compressed as libpng
// does by default, then the top file's chunks after the image data.
class PngRowWriter : public RowWriter {
public:
    PngRowWriter();
    ~PngRowWriter() override;
    PngRowWriter(const PngRowWriter&) = delete;
    PngRowWriter& operator=(const PngRowWriter&) = delete;

    status_t Begin(ByteSink& sink, const RowReader& first) override;
    status_t WriteRow(const std::vector<uint8>& row) override;
    status_t Finish(const RowReader& top) override;

    // libpng's side, for its callbacks.
    status_t Drain(const uint8* bytes, size_t size);
    void NoteError(const char* message);

private:
    // As PngRowReader's: libpng leaves a call through a long jump back
    // into this frame.
    template <typename Step> bool Guarded(Step step);
    status_t Failed();

    png_struct_def* m_png = nullptr;
    png_info_def* m_info = nullptr;
    size_t m_rowBytes = 0;
    std::string m_libpngError;
    status_t m_sinkStatus = B_OK;
};
