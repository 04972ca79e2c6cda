#pragma once

#include "kit/storage/StorageDefs.h"

#include <string>

struct entry_ref;

// A file system node opened for its attributes. Attributes are named, typed
// values kept apart from the node's data; see AttributeStore for where the
// kit keeps them.
class BNode {
public:
    BNode();
    explicit BNode(const char* path);
    explicit BNode(const entry_ref* ref);
    BNode(const BNode&) = delete;
    BNode& operator=(const BNode&) = delete;
    virtual ~BNode();

    // B_OK, or why the node could not be opened (with the system's errno).
    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    virtual void Unset();
    // B_OK when the node is open; B_NO_INIT when nothing could be set up,
    // whatever the reason (SetTo gives that).
    status_t InitCheck() const;

    // Reads at most length bytes of the attribute from offset: the byte
    // count, B_ENTRY_NOT_FOUND when there is no such attribute, or another
    // negative status.
    ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer, size_t length);
    // Writes length bytes at offset. At offset 0 the attribute becomes
    // exactly these bytes; beyond, they are laid over the existing value.
    ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length);
    status_t RemoveAttr(const char* name);
    status_t GetAttrInfo(const char* name, attr_info* info);

    // Waits until what was written to the node is on the disk.
    status_t Sync();

protected:
    status_t OpenNode(const char* path, int flags);

    int m_fd = -1;
    std::string m_path;
    status_t m_status = B_NO_INIT;
};
