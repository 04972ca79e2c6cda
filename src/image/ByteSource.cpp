/*
 * Reads a file from start to end through a 64 KB buffer, in which m_start to m_end are the bytes
 * not yet handed out. The reading methods copy from there and call for more only when it is empty,
 * moving m_offset on by what they take. Most go through Buffered, for which the end of the file is
 * an error; ReadToEnd calls Fill itself, because there the end is what it waits for.
 */
#include "image/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t BufferSize = 64 * 1024;

}

ByteSource::ByteSource()
    : m_buffer(BufferSize)
{
}

status_t ByteSource::Open(const std::string& path)
{
    m_start = m_end = 0;
    m_offset = 0;
    m_reason.clear();
    if (status_t opened = m_file.SetTo(path.c_str(), B_READ_ONLY); opened != B_OK)
        return Fail(opened, std::string("cannot be opened: ") + status_text(opened));
    return B_OK;
}

// Discards what the buffer holds, so it may be called only once all of it is used. At the end of
// the file it succeeds and leaves the buffer empty.
status_t ByteSource::Fill()
{
    m_start = m_end = 0;
    ssize_t count = m_file.Read(m_buffer.data(), m_buffer.size());
    if (count < 0)
        return Fail(static_cast<status_t>(count), std::string("cannot be read: ") + status_text(count));
    m_end = static_cast<size_t>(count);
    return B_OK;
}

status_t ByteSource::Buffered()
{
    if (m_start < m_end)
        return B_OK;
    if (status_t filled = Fill(); filled != B_OK)
        return filled;
    return m_end == 0 ? Fail(B_BAD_DATA, "ends too early") : B_OK;
}

// All or nothing as far as the status goes, but bytes copied before a failure stay in the caller's
// memory and count in the offset.
status_t ByteSource::Read(void* into, size_t size)
{
    auto* out = static_cast<uint8*>(into);
    while (size > 0) {
        if (status_t buffered = Buffered(); buffered != B_OK)
            return buffered;
        size_t part = std::min(size, m_end - m_start);
        std::memcpy(out, m_buffer.data() + m_start, part);
        m_start += part;
        m_offset += part;
        out += part;
        size -= part;
    }
    return B_OK;
}

status_t ByteSource::ReadByte(uint8& byte)
{
    // Spares the loop in Read for the usual case of a byte already in the buffer.
    if (m_start < m_end) {
        byte = m_buffer[m_start++];
        m_offset++;
        return B_OK;
    }
    return Read(&byte, 1);
}

// Gives what is at hand instead of waiting for the full size: with 300 bytes buffered, a request
// for 1000 gets 300. On success got is 0 only when size is.
status_t ByteSource::ReadSome(void* into, size_t size, size_t& got)
{
    got = 0;
    if (size == 0)
        return B_OK;
    if (status_t buffered = Buffered(); buffered != B_OK)
        return buffered;
    got = std::min(size, m_end - m_start);
    std::memcpy(into, m_buffer.data() + m_start, got);
    m_start += got;
    m_offset += got;
    return B_OK;
}

// Reads the bytes and drops them, so a skip past the end of the file fails just as a read would.
status_t ByteSource::Skip(uint64 size)
{
    while (size > 0) {
        if (status_t buffered = Buffered(); buffered != B_OK)
            return buffered;
        size_t part = static_cast<size_t>(std::min<uint64>(size, m_end - m_start));
        m_start += part;
        m_offset += part;
        size -= part;
    }
    return B_OK;
}

status_t ByteSource::ReadToEnd(std::vector<uint8>& into, size_t limit)
{
    into.clear();
    for (;;) {
        if (m_start == m_end) {
            if (status_t filled = Fill(); filled != B_OK)
                return filled;
            if (m_end == 0)
                return B_OK;
        }
        // Checked before the bytes are added, so the result never grows past limit; exactly limit
        // bytes are accepted.
        if (into.size() + (m_end - m_start) > limit)
            return Fail(B_BAD_DATA, "has more data after its image than an image file holds");
        into.insert(into.end(), m_buffer.begin() + m_start, m_buffer.begin() + m_end);
        m_offset += m_end - m_start;
        m_start = m_end;
    }
}

status_t ByteSource::Fail(status_t status, std::string reason)
{
    m_reason = std::move(reason);
    return status;
}
