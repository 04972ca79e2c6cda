#pragma once

#include "kit/support/SupportDefs.h"

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

class BPath;
class BVolume;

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
    // The entry's own status: of a link, the link's.
    status_t GetStat(struct stat* info) const;
    // B_OK when this process may write the entry: change a file, or make
    // and remove entries in a folder. Otherwise the system's reason, which
    // weighs what permissions alone do not: a read-only mount
    // (B_FROM_POSIX_ERROR(EROFS)), access control lists.
    status_t CheckWriteAccess() const;
    // Sets the permission bits of the entry (of what a link points to).
    status_t SetPermissions(mode_t permissions);
    // Takes the entry out of its folder: a file, a link or an empty folder.
    status_t Remove();
    // Removes a file only while no process has it open for writing, so a
    // file another program is still writing is never taken from it: B_BUSY
    // when one has. Where the system cannot tell (a file system without
    // leases, a file of another user's) its reason, and the file stays.
    status_t RemoveUnlessOpenForWriting();
    status_t GetPath(BPath* path) const;
    // The volume that holds the entry, which must exist.
    status_t GetVolume(BVolume* volume) const;

    // Moves the entry to path, a relative path being taken from the entry's
    // folder; the entry then stands for the new place. An entry already
    // there is replaced only with clobber on, else B_FILE_EXISTS.
    status_t Rename(const char* path, bool clobber = false);

private:
    status_t Resolve(std::string whole, bool traverse);
    // The kind of entry (S_IFREG, S_IFDIR, ...), or 0 when there is none.
    mode_t Kind() const;

    std::string m_path;
    status_t m_status = B_NO_INIT;
};
