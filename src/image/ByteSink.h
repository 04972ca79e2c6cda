#pragma once

#include "kit/storage/File.h"
#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

// A new file written from its start through a buffer. Like ByteSource, a
// failure leaves a reason that speaks of the file.
class ByteSink {
public:
    ByteSink();
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;

    // Creates the file; B_FILE_EXISTS when anything is there already, a
    // link too, so a name someone else made is never written through.
    status_t Open(const std::string& path);
    status_t Write(const void* bytes, size_t size);
    status_t Write(const std::vector<uint8>& bytes) { return Write(bytes.data(), bytes.size()); }
    // Writes at offset: where the file has got to (any gap before it
    // zeros) through the buffer, or earlier, over what was written, as a
    // table that the end of a file fills in.
    status_t WriteAt(uint64 offset, const void* bytes, size_t size);
    // Writes out what is buffered and waits until the file is on the disk.
    status_t Finish();
    void Close() { m_file.Unset(); }

    // How many bytes have been written.
    uint64 Offset() const { return m_offset; }
    const std::string& Reason() const { return m_reason; }

private:
    status_t Flush();
    status_t Fail(status_t status, std::string reason);

    BFile m_file;
    std::vector<uint8> m_buffer;
    size_t m_used = 0;
    uint64 m_offset = 0;
    std::string m_reason;
};
