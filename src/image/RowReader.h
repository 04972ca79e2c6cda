#pragma once

#include "image/ByteSource.h"

#include "kit/support/SupportDefs.h"

#include <memory>
#include <string>
#include <vector>

class RowWriter;

// How a reader gives the rows of its file.
enum class RowForm {
    // As the file stores them, for the writer of the same type (MakeWriter)
    // to write again unchanged.
    Stored,
    // As pixels to be shown: four bytes a pixel, red, green, blue and alpha
    // (255 where the file keeps none), each row from the left, in the order
    // the file keeps its rows (see BottomUp). Colours are as a screen shows
    // them: a high dynamic range file's are tone-mapped.
    Shown,
};

// One image file, read for its rows in the order the file keeps them,
// between the bytes before the rows (the header) and those after them (the
// trailer). Each image type has a reader of its own, which both the band
// joiner and the pictures of the More panel use.
//
// A failed call leaves Reason() saying what is wrong with the file, in words
// that follow its name: "is not a PNG image", "ends too early".
class RowReader {
public:
    virtual ~RowReader() = default;

    // Opens the file and reads its header; the rows then come in the form
    // asked for.
    virtual status_t Open(const std::string& path, RowForm form = RowForm::Stored) = 0;
    // Reads the next rows in the file's order: RowsPerRead() of them in the
    // stored form (fewer at the image's end), one in the shown form.
    virtual status_t ReadRow(std::vector<uint8>& row) = 0;
    // How many rows one read of the stored form gives: 1, or the height of
    // the blocks a file compresses its rows in, which a writer can only
    // take whole.
    virtual int32 RowsPerRead() const { return 1; }
    // Goes past the rows that are left, checking what can be checked of
    // them without decoding more than needed, and takes the trailer. Stored
    // form only.
    virtual status_t ReadRest() = 0;
    // The writer of a file like this one, for the rows this reader gives in
    // the stored form.
    virtual std::unique_ptr<RowWriter> MakeWriter() const = 0;

    // Every byte before the first row, as the file has it (for the types
    // that are written again from it).
    const std::vector<uint8>& Header() const { return m_header; }
    // The bytes after the image data up to the end of the image, and the
    // offset in the file at which they start, once ReadRest has read them.
    const std::vector<uint8>& Trailer() const { return m_trailer; }
    uint64 TrailerOffset() const { return m_trailerOffset; }
    int32 Width() const { return m_width; }
    int32 Height() const { return m_height; }
    // Whether the file keeps the bottom row first.
    bool BottomUp() const { return m_bottomUp; }
    // What the file holds, said to the user ("96 x 100, 8-bit RGB PNG").
    // Files of one image have the same layout, whatever else differs.
    const std::string& Layout() const { return m_layout; }

    const std::string& Reason() const { return m_reason.empty() ? m_source.Reason() : m_reason; }

protected:
    // A fault of the file's content, with the reason.
    status_t Fail(std::string reason, status_t status = B_BAD_DATA)
    {
        m_reason = std::move(reason);
        return status;
    }
    // Takes the trailer: what follows the rows read, to the file's end, up
    // to a limit far beyond what any image type keeps there.
    status_t ReadTrailer()
    {
        m_trailerOffset = m_source.Offset();
        return m_source.ReadToEnd(m_trailer, TrailerLimit);
    }
    static constexpr size_t TrailerLimit = 64 * 1024 * 1024;

    // Forgets what an earlier file left, for Open.
    void Reset(RowForm form)
    {
        m_form = form;
        m_header.clear();
        m_trailer.clear();
        m_trailerOffset = 0;
        m_width = m_height = 0;
        m_bottomUp = false;
        m_layout.clear();
        m_reason.clear();
    }

    RowForm m_form = RowForm::Stored;
    ByteSource m_source;
    std::vector<uint8> m_header;
    std::vector<uint8> m_trailer;
    uint64 m_trailerOffset = 0;
    int32 m_width = 0;
    int32 m_height = 0;
    bool m_bottomUp = false;
    std::string m_layout;
    std::string m_reason;
};
