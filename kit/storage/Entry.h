#pragma once

#include "kit/support/SupportDefs.h"

#include <string>
#include <sys/types.h>

class BPath;

// A reference to a file system entry: the device and folder that hold it,
// and its name in that folder. The entry itself need not exist.
struct entry_ref {
    entry_ref();
    entry_ref(dev_t onDevice, ino_t inDirectory, const char* leafName);
    entry_ref(const entry_ref& other);
    entry_ref& operator=(const entry_ref& other);
    ~entry_ref();

    status_t set_name(const char* name);

    bool operator==(const entry_ref& other) const;
    bool operator!=(const entry_ref& other) const { return !(*this == other); }

    dev_t device;
    ino_t directory;
    char* name;

    // The folder's path when the reference was made. The system gives no
    // way back from a folder's inode to its path, so the kit keeps it.
    std::string folderPath;
};

// Fills ref for path, which need not exist; its folder must.
status_t get_ref_for_path(const char* path, entry_ref* ref);

// A file system entry, located by path. With traverse on, an entry that
// is a symbolic link stands for the entry the link points to.
class BEntry {
public:
    BEntry();
    BEntry(const entry_ref* ref, bool traverse = false);
    BEntry(const char* path, bool traverse = false);
    BEntry(const BEntry&) = default;
    BEntry& operator=(const BEntry&) = default;
    virtual ~BEntry() = default;

    status_t SetTo(const entry_ref* ref, bool traverse = false);
    status_t SetTo(const char* path, bool traverse = false);
    void Unset();
    status_t InitCheck() const;

    bool Exists() const;
    // What the entry is, as the file system says now; false for each when
    // it does not exist. A link that was not traversed is a link: neither a
    // file nor a folder.
    bool IsFile() const;
    bool IsDirectory() const;
    bool IsSymLink() const;
    status_t GetPath(BPath* path) const;
    status_t GetRef(entry_ref* ref) const;
    status_t GetName(char* buffer) const;  // at least B_FILE_NAME_LENGTH bytes

private:
    status_t Resolve(std::string whole, bool traverse);
    // The kind of entry (S_IFREG, S_IFDIR, ...), or 0 when there is none.
    mode_t Kind() const;

    std::string m_path;
    status_t m_status = B_NO_INIT;
};
