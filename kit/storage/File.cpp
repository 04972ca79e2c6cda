/*
 * Adds data access to the descriptor and status that BNode holds; the open mode is the only state
 * kept here. SetTo comes first, and without an open node the data calls answer B_FILE_ERROR. Reads
 * and writes pass on the byte count or a negative status; a count short of size is not retried
 * here.
 */
#include "kit/storage/File.h"

#include "kit/kernel/System.h"
#include "kit/storage/Path.h"

#include <fcntl.h>

namespace {

// The low two bits choose the access and the others add to it: 0x0601 is write-only, create and
// erase, giving O_WRONLY | O_CREAT | O_TRUNC.
int OpenFlags(uint32 mode)
{
    int flags = 0;
    switch (mode & 0x3) {
    case B_WRITE_ONLY: flags = O_WRONLY; break;
    case B_READ_WRITE: flags = O_RDWR; break;
    default: flags = O_RDONLY; break;
    }
    if (mode & B_CREATE_FILE)
        flags |= O_CREAT;
    if (mode & B_ERASE_FILE)
        flags |= O_TRUNC;
    // O_EXCL has a defined meaning only together with O_CREAT, so this mode creates the file even
    // without B_CREATE_FILE.
    if (mode & B_FAIL_IF_EXISTS)
        flags |= O_CREAT | O_EXCL;
    if (mode & B_OPEN_AT_END)
        flags |= O_APPEND;
    return flags;
}

}

BFile::BFile() = default;

BFile::BFile(const char* text, uint32 openMode)
{
    SetTo(text, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
{
    SetTo(ref, openMode);
}

BFile::~BFile() = default;

status_t BFile::SetTo(const char* text, uint32 openMode)
{
    status_t opened = OpenNode(text, OpenFlags(openMode));
    if (opened == B_OK)
        m_mode = openMode;
    return opened;
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
    BPath resolved(ref);
    return SetTo(resolved.Path(), openMode);
}

void BFile::Unset()
{
    BNode::Unset();
    m_mode = 0;
}

bool BFile::IsReadable() const
{
    // The status is checked first because the mode of an unset file, 0, would otherwise pass for
    // B_READ_ONLY.
    return m_status == B_OK && (m_mode & 0x3) != B_WRITE_ONLY;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
    if (m_status != B_OK)
        return B_FILE_ERROR;
    auto count = kit::sys::read(m_fd, buffer, size);
    return count.Ok() ? count.value : count.Status();
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
    if (m_status != B_OK)
        return B_FILE_ERROR;
    auto count = kit::sys::write(m_fd, buffer, size);
    return count.Ok() ? count.value : count.Status();
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size) const
{
    if (m_status != B_OK)
        return B_FILE_ERROR;
    auto count = kit::sys::pread(m_fd, buffer, size, position);
    return count.Ok() ? count.value : count.Status();
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (m_status != B_OK)
        return B_FILE_ERROR;
    auto count = kit::sys::pwrite(m_fd, buffer, size, position);
    return count.Ok() ? count.value : count.Status();
}

status_t BFile::GetSize(off_t* size) const
{
    if (m_status != B_OK)
        return B_FILE_ERROR;
    // Asked of the descriptor, not the path, so it holds even after the file was renamed or
    // removed.
    auto described = kit::sys::fstat(m_fd);
    if (!described.Ok())
        return described.Status();
    *size = described.value.st_size;
    return B_OK;
}

status_t BFile::SetSize(off_t size)
{
    if (m_status != B_OK)
        return B_FILE_ERROR;
    // Growing adds bytes that read as zero, shrinking drops the tail; the current position does
    // not move.
    return kit::sys::ftruncate(m_fd, size).Status();
}
