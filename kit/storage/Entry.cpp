#include "kit/storage/Entry.h"

#include "kit/kernel/System.h"
#include "kit/storage/Path.h"
#include "kit/storage/StorageDefs.h"

#include <cstdlib>
#include <cstring>

namespace {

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
    char* copy = CopyName(newName);
    if (newName && !copy)
        return B_NO_MEMORY;
    std::free(name);
    name = copy;
    return B_OK;
}

bool entry_ref::operator==(const entry_ref& other) const
{
    if (device != other.device || directory != other.directory)
        return false;
    if (name == nullptr || other.name == nullptr)
        return name == other.name;
    return std::strcmp(name, other.name) == 0;
}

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
    Unset();
    if (ref == nullptr || ref->name == nullptr || ref->folderPath.empty())
        return m_status = B_BAD_VALUE;
    std::string whole = ref->folderPath;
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

status_t BEntry::GetPath(BPath* out) const
{
    if (out == nullptr)
        return B_BAD_VALUE;
    if (m_status != B_OK) {
        out->Unset();
        return m_status;
    }
    return out->SetTo(m_path.c_str());
}

status_t BEntry::GetRef(entry_ref* ref) const
{
    if (m_status != B_OK)
        return m_status;
    return get_ref_for_path(m_path.c_str(), ref);
}

status_t BEntry::GetName(char* buffer) const
{
    if (buffer == nullptr)
        return B_BAD_VALUE;
    if (m_status != B_OK)
        return m_status;
    const char* leaf = m_path.c_str() + m_path.rfind('/') + 1;
    std::strncpy(buffer, leaf, B_FILE_NAME_LENGTH - 1);
    buffer[B_FILE_NAME_LENGTH - 1] = '\0';
    return B_OK;
}
