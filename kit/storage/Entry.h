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
    status_t GetPath(BPath* path) const;

    // Moves the entry to path, a relative path being taken from the entry's
    // folder; the entry then stands for the new place. An entry already
    // there is replaced only with clobber on, else B_FILE_EXISTS.
    status_t Rename(const char* path, bool clobber = false);
    // Removes the entry (a file or a link, not a folder) from its folder.
    status_t Remove();

private:
    status_t Resolve(std::string whole, bool traverse);

    std::string m_path;
    status_t m_status = B_NO_INIT;
};
