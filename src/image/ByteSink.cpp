/*
 * Gathers writes in a 64 KB buffer and passes them to the file when it is full, when an earlier
 * part is to be overwritten, or at the end. m_offset counts every byte accepted, including the
 * m_used bytes still in the buffer, so it runs ahead of the file. Open comes first and Finish
 * last: Close does not flush, and what is still buffered then never reaches the file.
 */
#include "image/ByteSink.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t BufferSize = 64 * 1024;

}

ByteSink::ByteSink()
    : m_buffer(BufferSize)
{
}

status_t ByteSink::Open(const std::string& path)
{
    m_used = 0;
    m_offset = 0;
    m_reason.clear();
    status_t opened = m_file.SetTo(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
    if (opened != B_OK)
        return Fail(opened, std::string("cannot be created: ") + status_text(opened));
    return B_OK;
}

status_t ByteSink::Write(const void* bytes, size_t size)
{
    const auto* in = static_cast<const uint8*>(bytes);
    while (size > 0) {
        // Flushes only when more bytes are to come, so a write that just fills the buffer leaves
        // it full for the next call.
        if (m_used == m_buffer.size()) {
            if (status_t flushed = Flush(); flushed != B_OK)
                return flushed;
        }
        size_t part = std::min(size, m_buffer.size() - m_used);
        std::memcpy(m_buffer.data() + m_used, in, part);
        m_used += part;
        m_offset += part;
        in += part;
        size -= part;
    }
    return B_OK;
}

status_t ByteSink::WriteAt(uint64 offset, const void* bytes, size_t size)
{
    if (offset >= m_offset) {
        static const uint8 zeros[4096] = {};
        // Fills the gap through Write, which moves m_offset on and so ends the loop. From 100 to
        // 5000 it writes 4096 zeros, then 804.
        while (m_offset < offset) {
            size_t gap = static_cast<size_t>(std::min<uint64>(offset - m_offset, sizeof zeros));
            if (status_t written = Write(zeros, gap); written != B_OK)
                return written;
        }
        return Write(bytes, size);
    }
    // Overwriting cannot also extend the file: at 100 bytes, 20 bytes at offset 90 are refused.
    if (offset + size > m_offset)
        return Fail(B_BAD_VALUE, "cannot be written: a part of it would run past where it has got to");
    // The bytes to be replaced may still be in the buffer, and flushing them later would undo this
    // write. m_offset stays as it is, since the file grows no longer.
    if (status_t flushed = Flush(); flushed != B_OK)
        return flushed;
    const auto* in = static_cast<const uint8*>(bytes);
    size_t done = 0;
    while (done < size) {
        ssize_t count = m_file.WriteAt(static_cast<off_t>(offset + done), in + done, size - done);
        // A count of 0 is taken as an error, because the loop would otherwise never end.
        if (count <= 0) {
            status_t status = count < 0 ? static_cast<status_t>(count) : B_IO_ERROR;
            return Fail(status, std::string("cannot be written: ") + status_text(status));
        }
        done += static_cast<size_t>(count);
    }
    return B_OK;
}

status_t ByteSink::Flush()
{
    size_t done = 0;
    // The file may take fewer bytes than offered, so the rest is offered again until none is left.
    while (done < m_used) {
        ssize_t count = m_file.Write(m_buffer.data() + done, m_used - done);
        if (count < 0)
            return Fail(static_cast<status_t>(count), std::string("cannot be written: ") + status_text(count));
        if (count == 0)
            return Fail(B_IO_ERROR, std::string("cannot be written: ") + status_text(B_IO_ERROR));
        done += static_cast<size_t>(count);
    }
    m_used = 0;
    return B_OK;
}

status_t ByteSink::Finish()
{
    if (status_t flushed = Flush(); flushed != B_OK)
        return flushed;
    // Syncing comes after the flush, as it can only cover bytes the file has already been given.
    if (status_t synced = m_file.Sync(); synced != B_OK)
        return Fail(synced, std::string("cannot be written: ") + status_text(synced));
    return B_OK;
}

status_t ByteSink::Fail(status_t status, std::string reason)
{
    m_reason = std::move(reason);
    return status;
}
