/*
 * Holds an open descriptor together with the absolute path it was opened by, and passes both to an
 * AttributeStore made afresh for each attribute call. Every way of opening ends in OpenNode, which
 * first releases what was held, so one object can be pointed at several nodes in turn. The
 * attribute calls and Sync need a successful open before them and otherwise return B_FILE_ERROR.
 */
#include "kit/storage/Node.h"

#include "kit/kernel/System.h"
#include "kit/storage/AttributeStore.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>

BNode::BNode() = default;

BNode::BNode(const char* text)
{
    SetTo(text);
}

BNode::BNode(const entry_ref* ref)
{
    SetTo(ref);
}

BNode::~BNode()
{
    BNode::Unset();
}

status_t BNode::SetTo(const char* text)
{
    return OpenNode(text, O_RDONLY);
}

status_t BNode::SetTo(const entry_ref* ref)
{
    BPath resolved(ref);
    // A ref that yields no path arrives as null, which OpenNode answers with B_BAD_VALUE after
    // closing the earlier node.
    return OpenNode(resolved.Path(), O_RDONLY);
}

status_t BNode::OpenNode(const char* text, int flags)
{
    // InitCheck says B_NO_INIT for every failure, as the platform does; the
    // result says why, errno and all.
    Unset();
    if (text == nullptr)
        return B_BAD_VALUE;
    BPath absolute(text);
    if (absolute.InitCheck() != B_OK)
        return absolute.InitCheck();
    auto opened = kit::sys::open(absolute.Path(), flags);
    if (!opened.Ok())
        return opened.Status();
    // The members are set only once the open has succeeded; until then they keep the closed state
    // from Unset. The path is stored in absolute form, so a later change of the current folder
    // does not affect it.
    m_fd = opened.value;
    m_path = absolute.Path();
    return m_status = B_OK;
}

void BNode::Unset()
{
    // Resetting the descriptor to -1 makes a second call harmless, such as the destructor's after
    // an explicit Unset.
    if (m_fd >= 0)
        kit::sys::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_status = B_NO_INIT;
}

status_t BNode::InitCheck() const
{
    return m_status;
}

ssize_t BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer, size_t length)
{
    if (m_status != B_OK)
        return B_FILE_ERROR;
    if (name == nullptr || offset < 0 || (buffer == nullptr && length > 0))
        return B_BAD_VALUE;
    kit::Attribute attribute;
    status_t read = kit::AttributeStore(m_fd, m_path).Read(name, attribute);
    if (read != B_OK)
        return read;
    // Both limits are clamped, so the subtraction cannot wrap. Of a 10-byte value, offset 6 and
    // length 8 give start 6 and count 4; offset 12 gives start 10 and count 0, which is not an
    // error.
    size_t start = std::min(static_cast<size_t>(offset), attribute.data.size());
    size_t count = std::min(length, attribute.data.size() - start);
    if (count > 0)
        std::memcpy(buffer, attribute.data.data() + start, count);
    return static_cast<ssize_t>(count);
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length)
{
    if (m_status != B_OK)
        return B_FILE_ERROR;
    if (name == nullptr || name[0] == '\0' || offset < 0 || (buffer == nullptr && length > 0))
        return B_BAD_VALUE;
    kit::AttributeStore store(m_fd, m_path);
    kit::Attribute attribute;
    attribute.name = name;
    // At offset 0 the old value is not read, so nothing of it survives a shorter write. Further
    // in, a missing attribute counts as empty, while any other read failure stops the call before
    // the stored value is touched.
    if (offset > 0) {
        status_t existing = store.Read(name, attribute);
        if (existing != B_OK && existing != B_ENTRY_NOT_FOUND)
            return existing;
    }
    // Set after the read, so the caller's type is written whatever type the attribute had.
    attribute.type = type;
    size_t start = static_cast<size_t>(offset);
    // The value only grows here: 3 bytes at offset 2 leave a 10-byte value at 10, but 3 bytes at
    // offset 9 extend it to 12.
    if (attribute.data.size() < start + length)
        attribute.data.resize(start + length);
    if (length > 0)
        std::memcpy(attribute.data.data() + start, buffer, length);
    status_t written = store.Write(attribute);
    return written == B_OK ? static_cast<ssize_t>(length) : written;
}

status_t BNode::RemoveAttr(const char* name)
{
    if (m_status != B_OK)
        return B_FILE_ERROR;
    if (name == nullptr)
        return B_BAD_VALUE;
    return kit::AttributeStore(m_fd, m_path).Remove(name);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info)
{
    if (m_status != B_OK)
        return B_FILE_ERROR;
    if (name == nullptr || info == nullptr)
        return B_BAD_VALUE;
    kit::Attribute attribute;
    status_t read = kit::AttributeStore(m_fd, m_path).Read(name, attribute, kit::AttributeStore::Part::DataAndType);
    if (read != B_OK)
        return read;
    info->type = attribute.type;
    info->size = static_cast<off_t>(attribute.data.size());
    return B_OK;
}

status_t BNode::Sync()
{
    if (m_status != B_OK)
        return B_FILE_ERROR;
    return kit::sys::fsync(m_fd).Status();
}
