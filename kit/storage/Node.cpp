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
    return OpenNode(resolved.Path(), O_RDONLY);
}

status_t BNode::OpenNode(const char* text, int flags)
{
    Unset();
    if (text == nullptr)
        return status;
    BPath absolute(text);
    if (absolute.InitCheck() != B_OK)
        return status;
    auto opened = kit::sys::open(absolute.Path(), flags);
    if (!opened.Ok())
        return status;  // nothing could be set up
    fd = opened.value;
    path = absolute.Path();
    return status = B_OK;
}

void BNode::Unset()
{
    if (fd >= 0)
        kit::sys::close(fd);
    fd = -1;
    path.clear();
    status = B_NO_INIT;
}

status_t BNode::InitCheck() const
{
    return status;
}

ssize_t BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer, size_t length)
{
    if (status != B_OK)
        return B_FILE_ERROR;
    if (name == nullptr || offset < 0 || (buffer == nullptr && length > 0))
        return B_BAD_VALUE;
    kit::Attribute attribute;
    status_t read = kit::AttributeStore(fd, path).Read(name, attribute);
    if (read != B_OK)
        return read;
    size_t start = std::min(static_cast<size_t>(offset), attribute.data.size());
    size_t count = std::min(length, attribute.data.size() - start);
    if (count > 0)
        std::memcpy(buffer, attribute.data.data() + start, count);
    return static_cast<ssize_t>(count);
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length)
{
    if (status != B_OK)
        return B_FILE_ERROR;
    if (name == nullptr || name[0] == '\0' || offset < 0 || (buffer == nullptr && length > 0))
        return B_BAD_VALUE;
    kit::AttributeStore store(fd, path);
    kit::Attribute attribute;
    attribute.name = name;
    if (offset > 0) {
        status_t existing = store.Read(name, attribute);
        if (existing != B_OK && existing != B_ENTRY_NOT_FOUND)
            return existing;
    }
    attribute.type = type;
    size_t start = static_cast<size_t>(offset);
    if (attribute.data.size() < start + length)
        attribute.data.resize(start + length);
    if (length > 0)
        std::memcpy(attribute.data.data() + start, buffer, length);
    status_t written = store.Write(attribute);
    return written == B_OK ? static_cast<ssize_t>(length) : written;
}

status_t BNode::RemoveAttr(const char* name)
{
    if (status != B_OK)
        return B_FILE_ERROR;
    if (name == nullptr)
        return B_BAD_VALUE;
    return kit::AttributeStore(fd, path).Remove(name);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info)
{
    if (status != B_OK)
        return B_FILE_ERROR;
    if (name == nullptr || info == nullptr)
        return B_BAD_VALUE;
    kit::Attribute attribute;
    status_t read = kit::AttributeStore(fd, path).Read(name, attribute, true);
    if (read != B_OK)
        return read;
    info->type = attribute.type;
    info->size = static_cast<off_t>(attribute.data.size());
    return B_OK;
}
