#pragma once

#include "image/ByteSink.h"

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

class RowReader;

// Writes an image file of one type from the header of one file, rows in
// the file's order as its reader gives them in the stored form, and the
// trailer of the file that holds the top row. A failure leaves Reason()
// saying what went wrong, in words that follow the file's name.
class RowWriter {
public:
    virtual ~RowWriter() = default;

    // Writes the header of the file that first was read from.
    virtual status_t Begin(ByteSink& sink, const RowReader& first) = 0;
    virtual status_t WriteRow(const std::vector<uint8>& row) = 0;
    // Ends the image with the trailer of top, read to its end.
    virtual status_t Finish(const RowReader& top) = 0;

    const std::string& Reason() const { return m_reason.empty() && m_sink ? m_sink->Reason() : m_reason; }

protected:
    status_t Fail(std::string reason, status_t status = B_ERROR)
    {
        m_reason = std::move(reason);
        return status;
    }

    ByteSink* m_sink = nullptr;
    std::string m_reason;
};
