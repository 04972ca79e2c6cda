#include "kit/storage/FindDirectory.h"

#include "kit/kernel/System.h"
#include "kit/storage/Path.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    if (passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

// Makes the folder and the folders above it, as mkdir -p does.
status_t MakeFolders(const std::string& folder)
{
    auto info = kit::sys::stat(folder.c_str());
    if (info.Ok())
        return S_ISDIR(info.value.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
    size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        if (status_t above = MakeFolders(folder.substr(0, slash)); above != B_OK)
            return above;
    }
    auto made = kit::sys::mkdir(folder.c_str(), 0700);
    if (!made.Ok() && made.error.code != EEXIST)
        return made.Status();
    return B_OK;
}

}

status_t find_directory(directory_which which, BPath* path, bool create)
{
    if (path == nullptr)
        return B_BAD_VALUE;
    std::string folder;
    switch (which) {
    case B_USER_DIRECTORY:
        folder = HomeFolder();
        break;
    case B_USER_SETTINGS_DIRECTORY: {
        // The base directory rules: a relative XDG_CONFIG_HOME is ignored.
        const char* configured = std::getenv("XDG_CONFIG_HOME");
        folder = configured && configured[0] == '/' ? configured : HomeFolder() + "/.config";
        create = true;
        break;
    }
    default:
        return B_BAD_VALUE;
    }
    // The path is given even when the folder cannot be made, so a caller
    // that goes on finds out at its own open, with its own message.
    status_t made = create ? MakeFolders(folder) : B_OK;
    status_t set = path->SetTo(folder.c_str());
    return made != B_OK ? made : set;
}

status_t create_private_directory(const char* parent, const char* prefix, BPath* path)
{
    if (parent == nullptr || prefix == nullptr || path == nullptr || std::strchr(prefix, '/') != nullptr)
        return B_BAD_VALUE;
    std::string folder = parent;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    auto made = kit::sys::mkdtemp(folder + prefix + "XXXXXX");
    if (!made.Ok())
        return made.Status();
    return path->SetTo(made.value.c_str());
}
