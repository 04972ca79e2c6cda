#pragma once

#include "kit/storage/File.h"
#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

// A file read once from its start to its end through a buffer, for the
// readers of image files. Every failure leaves a reason that speaks of the
// file, to follow its name: "ends too early", "cannot be read: ...".
class ByteSource {
public:
    ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    status_t Open(const std::string& path);

    // Exactly size bytes; B_BAD_DATA when the file ends first.
    status_t Read(void* into, size_t size);
    status_t ReadByte(uint8& byte);
    // At least one byte and at most size, as many as come at once; got
    // says how many. B_BAD_DATA at the end of the file.
    status_t ReadSome(void* into, size_t size, size_t& got);
    status_t Skip(uint64 size);
    // Everything from here to the end of the file, which must not be more
    // than limit bytes.
    status_t ReadToEnd(std::vector<uint8>& into, size_t limit);

    // How many bytes of the file have been read.
    uint64 Offset() const { return m_offset; }
    const std::string& Reason() const { return m_reason; }

private:
    // Refills the buffer; B_OK with nothing in it at the end of the file.
    status_t Fill();
    // Makes sure the buffer holds a byte at least; B_BAD_DATA at the end of
    // the file, which has ended too early.
    status_t Buffered();
    status_t Fail(status_t status, std::string reason);

    BFile m_file;
    std::vector<uint8> m_buffer;
    size_t m_start = 0;
    size_t m_end = 0;
    uint64 m_offset = 0;
    std::string m_reason;
};
