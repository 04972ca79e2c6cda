#pragma once

#include "image/ByteSource.h"

#include "kit/support/SupportDefs.h"

#include <memory>
#include <string>
#include <vector>

class RowWriter;

// One image file of a band, read for its rows in the order the file keeps
// them, between the bytes before the rows (the header) and those after
// them (the trailer). Each image type has a reader of its own.
//
// A failed call leaves Reason() saying what is wrong with the file, in words
// that follow its name: "is not a PNG image", "ends too early".
class RowReader {
public:
    virtual ~RowReader() = default;

    // Opens the file and reads its header.
    virtual status_t Open(const std::string& path) = 0;
    // Reads the next row in the file's order, in the form the writer of the
    // same type takes.
    virtual status_t ReadRow(std::vector<uint8>& row) = 0;
    // Goes past the rows that are left, checking what can be checked of
    // them without decoding more than needed, and takes the trailer: the
    // bytes after the image data up to the end of the image, and the offset
    // in the file at which they start.
    virtual status_t ReadRest(std::vector<uint8>& trailer, uint64& trailerOffset) = 0;
    // The writer of a file like this one, for the rows this reader gives.
    virtual std::unique_ptr<RowWriter> MakeWriter() const = 0;

    // Every byte before the first row, as the file has it.
    const std::vector<uint8>& Header() const { return m_header; }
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

    ByteSource m_source;
    std::vector<uint8> m_header;
    int32 m_width = 0;
    int32 m_height = 0;
    bool m_bottomUp = false;
    std::string m_layout;
    std::string m_reason;
};
