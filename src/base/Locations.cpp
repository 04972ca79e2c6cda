/*
 * Works out where programs, folders and files are from the environment, the platform's directories
 * and the path of the running executable. FindExecutable does the PATH search, which FromPath
 * completes with a fixed path for when nothing is found. Apart from that search, paths are built
 * without a check that they exist. Nothing is kept between calls, so a changed environment shows
 * in the next answer.
 */
#include "base/Locations.h"

#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Locations {

namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat info;
    // A folder can pass the X_OK test too, so the file type is checked as well.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FromPath(const char* name, const char* fallback)
{
    std::string found = FindExecutable(name, std::getenv("PATH"));
    // The fallback is not tested, so the result can name a program that is not there, which shows
    // only when it is started.
    return found.empty() ? fallback : found;
}

}

std::string FindExecutable(const char* name, const char* search)
{
    if (search == nullptr)
        return {};
    std::string folders = search;
    size_t start = 0;
    // The <= gives a closing colon its empty entry: in "/bin:" the second pass starts at 5, the
    // size, and looks in the current folder.
    while (start <= folders.size()) {
        size_t colon = folders.find(':', start);
        if (colon == std::string::npos)
            colon = folders.size();
        // An empty entry of PATH stands for the current folder.
        std::string folder = folders.substr(start, colon - start);
        BPath candidate(folder.empty() ? "." : folder.c_str(), name);
        if (candidate.InitCheck() == B_OK && IsExecutableFile(candidate.Path()))
            return candidate.Path();
        start = colon + 1;
    }
    return {};
}

std::string PovRayExecutable()
{
    return FromPath("povray", "/usr/bin/povray");
}

std::string FileOpener()
{
    return FromPath("xdg-open", "/usr/bin/xdg-open");
}

std::string MimeDatabaseTool()
{
    return FromPath("xdg-mime", "/usr/bin/xdg-mime");
}

std::vector<std::string> ApplicationFolders()
{
    std::vector<std::string> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is treated as unset. The user's folder goes in first, so a
    // search that stops at the first match prefers it.
    if (dataHome != nullptr && dataHome[0] == '/') {
        folders.push_back(std::string(dataHome) + "/applications");
    } else {
        BPath home;
        find_directory(B_USER_DIRECTORY, &home);
        if (home.Path())
            folders.push_back(std::string(home.Path()) + "/.local/share/applications");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string search = dataDirs != nullptr && dataDirs[0] != '\0' ? dataDirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= search.size()) {
        size_t colon = search.find(':', start);
        if (colon == std::string::npos)
            colon = search.size();
        std::string folder = search.substr(start, colon - start);
        // Unlike in PATH, an empty entry is skipped, and so is a relative one. Both /usr/share and
        // /usr/share/ give /usr/share/applications.
        if (!folder.empty() && folder.front() == '/')
            folders.push_back(folder + (folder.back() == '/' ? "" : "/") + "applications");
        start = colon + 1;
    }
    return folders;
}

std::string SettingsFile()
{
    BPath folder;
    find_directory(B_USER_SETTINGS_DIRECTORY, &folder);
    BPath file(folder.Path() ? folder.Path() : "/", "RaydockPrefs");
    return file.Path() ? file.Path() : std::string();
}

std::string ClusterJobsFolder()
{
    BPath folder;
    find_directory(B_USER_SETTINGS_DIRECTORY, &folder);
    BPath jobs(folder.Path() ? folder.Path() : "/", "scenecaster-cluster-jobs");
    return jobs.Path() ? jobs.Path() : std::string();
}

std::string GathererBesideProgram()
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty())
        return {};
    // A program at /opt/bin/program gives /opt/bin/scenecaster-gather.
    return (program.parent_path() / "scenecaster-gather").string();
}

std::string DefaultBrowseFolder()
{
    BPath home;
    find_directory(B_USER_DIRECTORY, &home);
    return home.Path() ? home.Path() : "/";
}

}
