/*
 * Takes a snapshot of a file's identity, size and modification time, and compares a later one with
 * it field by field.
 */
#include "render/FileState.h"

#include "kit/storage/Entry.h"

#include <sys/stat.h>

bool FileState::operator==(const FileState& other) const
{
    return exists == other.exists && device == other.device && node == other.node && size == other.size
        && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

FileState FileState::Of(const std::string& path)
{
    struct stat info;
    BEntry entry(path.c_str());
    if (path.empty() || entry.GetStat(&info) != B_OK)
        return {};
    return { true, info.st_dev, info.st_ino, info.st_size, info.st_mtim };
}

bool FileState::WrittenSince(const std::string& path) const
{
    FileState now = Of(path);
    // A file deleted since counts as not written, one that has appeared since as written.
    return now.exists && !(now == *this);
}
