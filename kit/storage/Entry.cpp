/*
 * Turns a path or a reference into one absolute path text, then hands that text to the system anew
 * for each question or change, so answers follow what the disk holds now. Both SetTo forms end in
 * Resolve; the text form first builds an entry_ref through get_ref_for_path, which settles the
 * folder. The resulting m_status gates the operations: until a SetTo has succeeded, they give it
 * back, or say false, without asking the system.
 */
#include "kit/storage/Entry.h"

#include "kit/kernel/System.h"
#include "kit/storage/Path.h"
#include "kit/storage/Volume.h"
#include "kit/storage/StorageDefs.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Null stays null, so a reference without a name remains distinct from one with an empty name. The
// copy comes from strdup and must be released with free, not delete.
char* CopyName(const char* name)
{
    return name ? strdup(name) : nullptr;
}

}

entry_ref::entry_ref()
    : device(0)
    , directory(0)
    , name(nullptr)
{
}

entry_ref::entry_ref(dev_t onDevice, ino_t inDirectory, const char* leafName)
    : device(onDevice)
    , directory(inDirectory)
    , name(CopyName(leafName))
{
}

entry_ref::entry_ref(const entry_ref& other)
    : device(other.device)
    , directory(other.directory)
    , name(CopyName(other.name))
    , folderPath(other.folderPath)
{
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
    if (this != &other) {
        device = other.device;
        directory = other.directory;
        set_name(other.name);
        folderPath = other.folderPath;
    }
    return *this;
}

entry_ref::~entry_ref()
{
    std::free(name);
}

status_t entry_ref::set_name(const char* newName)
{
    // Copied before the old name is freed: newName may point into that very name, and when memory
    // runs out the old name stays.
    char* copy = CopyName(newName);
    if (newName && !copy)
        return B_NO_MEMORY;
    std::free(name);
    name = copy;
    return B_OK;
}

// folderPath takes no part: device and inode already identify the folder, whatever path led to it.
bool entry_ref::operator==(const entry_ref& other) const
{
    if (device != other.device || directory != other.directory)
        return false;
    // strcmp cannot take null. Two nameless references are equal; a nameless and a named one are
    // not.
    if (name == nullptr || other.name == nullptr)
        return name == other.name;
    return std::strcmp(name, other.name) == 0;
}

// Only the folder is looked up, never the leaf. If /tmp/link points to /srv/data,
// "/tmp/link/a.txt" gives the device and inode of /srv/data, that folder path, and the name
// "a.txt", whether or not a.txt exists.
status_t get_ref_for_path(const char* text, entry_ref* ref)
{
    if (text == nullptr || ref == nullptr)
        return B_BAD_VALUE;
    BPath path(text);
    BPath folder;
    if (path.InitCheck() != B_OK)
        return path.InitCheck();
    if (path.GetParent(&folder) != B_OK)
        return B_ENTRY_NOT_FOUND;  // the root has no folder to hold it
    auto resolved = kit::sys::realpath(folder.Path());
    if (!resolved.Ok())
        return resolved.Status();
    auto info = kit::sys::stat(resolved.value.c_str());
    if (!info.Ok())
        return info.Status();
    // Written only once both lookups have succeeded, so a failed lookup leaves ref as it was.
    ref->device = info.value.st_dev;
    ref->directory = info.value.st_ino;
    ref->folderPath = resolved.value;
    return ref->set_name(path.Leaf());
}

BEntry::BEntry() = default;

BEntry::BEntry(const entry_ref* ref, bool traverse)
{
    SetTo(ref, traverse);
}

BEntry::BEntry(const char* text, bool traverse)
{
    SetTo(text, traverse);
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
    // Cleared first, so a failed SetTo never leaves the former path in use.
    Unset();
    if (ref == nullptr || ref->name == nullptr || ref->folderPath.empty())
        return m_status = B_BAD_VALUE;
    std::string whole = ref->folderPath;
    // Folder "/srv" and name "a" need a slash between them; the root already ends in one, and "/"
    // with "etc" would become "//etc".
    if (whole != "/")
        whole += "/";
    whole += ref->name;
    return m_status = Resolve(whole, traverse);
}

status_t BEntry::SetTo(const char* text, bool traverse)
{
    Unset();
    entry_ref ref;
    if (status_t made = get_ref_for_path(text, &ref); made != B_OK)
        return m_status = made;
    return SetTo(&ref, traverse);
}

// A missing entry is no failure: its path is kept, so an entry can be named before it is made.
// With traverse on, a link is followed to its final target, and one that leads nowhere fails with
// the reason from realpath.
status_t BEntry::Resolve(std::string whole, bool traverse)
{
    if (traverse) {
        auto info = kit::sys::lstat(whole.c_str());
        if (info.Ok() && S_ISLNK(info.value.st_mode)) {
            auto target = kit::sys::realpath(whole.c_str());
            if (!target.Ok())
                return target.Status();
            whole = target.value;
        }
    }
    m_path = std::move(whole);
    return B_OK;
}

void BEntry::Unset()
{
    m_path.clear();
    m_status = B_NO_INIT;
}

status_t BEntry::InitCheck() const
{
    return m_status;
}

bool BEntry::Exists() const
{
    return m_status == B_OK && kit::sys::lstat(m_path.c_str()).Ok();
}

// Uses lstat, so a link shows as a link. The 0 for a missing entry equals none of the S_IF kinds,
// which makes all three questions below answer false.
mode_t BEntry::Kind() const
{
    if (m_status != B_OK)
        return 0;
    auto info = kit::sys::lstat(m_path.c_str());
    return info.Ok() ? info.value.st_mode & S_IFMT : 0;
}

bool BEntry::IsFile() const
{
    return Kind() == S_IFREG;
}

bool BEntry::IsDirectory() const
{
    return Kind() == S_IFDIR;
}

bool BEntry::IsSymLink() const
{
    return Kind() == S_IFLNK;
}

status_t BEntry::GetStat(struct stat* info) const
{
    if (info == nullptr)
        return B_BAD_VALUE;
    if (m_status != B_OK)
        return m_status;
    auto found = kit::sys::lstat(m_path.c_str());
    if (!found.Ok())
        return found.Status();
    *info = found.value;
    return B_OK;
}

status_t BEntry::CheckWriteAccess() const
{
    if (m_status != B_OK)
        return m_status;
    // Asked of the system rather than read from the mode bits: only it
    // knows of read-only mounts, access control lists and root's rights.
    // A folder is written through: making an entry needs both.
    int mode = IsDirectory() ? W_OK | X_OK : W_OK;
    return kit::sys::faccessat(AT_FDCWD, m_path.c_str(), mode, 0).Status();
}

status_t BEntry::SetPermissions(mode_t permissions)
{
    if (m_status != B_OK)
        return m_status;
    return kit::sys::chmod(m_path.c_str(), permissions).Status();
}

// The system has separate calls for folders and for the rest. A link to a folder is not a folder
// here, so the link goes and its target stays.
status_t BEntry::Remove()
{
    if (m_status != B_OK)
        return m_status;
    if (IsDirectory())
        return kit::sys::rmdir(m_path.c_str()).Status();
    return kit::sys::unlink(m_path.c_str()).Status();
}

// O_NOFOLLOW makes a link fail at the open rather than lease its target, and O_NONBLOCK keeps the
// open from waiting. The descriptor is read-only because a read lease requires that.
status_t BEntry::RemoveUnlessOpenForWriting()
{
    if (m_status != B_OK)
        return m_status;
    // The system grants a read lease only while no other descriptor has the
    // file open for writing, and while the lease is held an open for
    // writing waits for it: removed under the lease, the file was nobody's.
    auto file = kit::sys::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (!file.Ok())
        return file.Status();
    auto leased = kit::sys::fcntl_setlease(file.value, F_RDLCK);
    status_t result = leased.Status();
    // The unlink must come between taking and giving up the lease; released earlier, a waiting
    // writer could get in first.
    if (leased.Ok()) {
        result = kit::sys::unlink(m_path.c_str()).Status();
        kit::sys::fcntl_setlease(file.value, F_UNLCK);
    } else if (leased.error.code == EAGAIN) {
        // EAGAIN is how the system says a writer has the file open. Other refusals pass through as
        // they are.
        result = B_BUSY;
    }
    kit::sys::close(file.value);
    return result;
}

status_t BEntry::GetPath(BPath* out) const
{
    if (out == nullptr)
        return B_BAD_VALUE;
    if (m_status != B_OK) {
        // Emptied so that a caller who overlooks the status does not carry on with an older path.
        out->Unset();
        return m_status;
    }
    return out->SetTo(m_path.c_str());
}


status_t BEntry::Rename(const char* path, bool clobber)
{
    if (m_status != B_OK)
        return m_status;
    if (path == nullptr || *path == '\0')
        return B_BAD_VALUE;
    std::string target = path;
    // A relative path replaces the leaf: for "/srv/a.txt" the last slash is at 4, so the first 5
    // characters, "/srv/", are kept and "b.txt" gives "/srv/b.txt".
    if (target.front() != '/')
        target = m_path.substr(0, m_path.rfind('/') + 1) + target;
    auto moved = clobber ? kit::sys::rename(m_path.c_str(), target.c_str())
                         : kit::sys::rename_noreplace(m_path.c_str(), target.c_str());
    if (!moved.Ok())
        return moved.Status();
    // Changed only after the move, so after a failure the entry still stands for its old place.
    m_path = std::move(target);
    return B_OK;
}



status_t BEntry::GetVolume(BVolume* volume) const
{
    if (volume == nullptr)
        return B_BAD_VALUE;
    if (m_status != B_OK)
        return m_status;
    return volume->SetTo(m_path);
}
