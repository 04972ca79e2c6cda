#pragma once

#include "image/RowWriter.h"

#include <memory>

// Writes a JPEG file through libjpeg-turbo as POV-Ray 3.7 writes one:
// quality 85, every colour sample kept (no chroma subsampling), libjpeg's
// standard tables, a JFIF header and a comment with the render's date and
// POV-Ray's version. From rows of 8-bit red, green and blue: those of the
// lossless PNG files a JPEG still's bands are rendered as, whose text
// chunks give the comment, so that the joined image is the very file POV-
// Ray writes for the whole still but for the date; or those of a JPEG.
class JpegRowWriter : public RowWriter {
public:
    // POV-Ray's quality when its options name none.
    static constexpr int Quality = 85;

    JpegRowWriter();
    ~JpegRowWriter() override;
    JpegRowWriter(const JpegRowWriter&) = delete;
    JpegRowWriter& operator=(const JpegRowWriter&) = delete;

    status_t Begin(ByteSink& sink, const RowReader& first) override;
    status_t WriteRow(const std::vector<uint8>& row) override;
    status_t Finish(const RowReader& top) override;

    // libjpeg's side, for its callbacks.
    struct Encoder;
    status_t Drain(const uint8* bytes, size_t size);

    // Why the writer cannot take the rows of first, in words that follow its
    // file's name; empty when it can.
    static std::string Refusal(const RowReader& first);

    // The comment POV-Ray writes into a JPEG, from the text chunks of the
    // PNG of the same render ("Render Date: ...", then "Software: ...",
    // then the rest of the PNG's comment).
    static std::string CommentOf(const std::string& pngComment, const std::string& pngSoftware);

private:
    template <typename Step> bool Guarded(Step step);
    status_t Failed();

    std::unique_ptr<Encoder> m_encoder;
    size_t m_rowBytes = 0;
};
