/*
 * Gives tests their files, folders and facts about processes. TemporaryFolder makes a folder and
 * hands it to RemoveTree() at its end; the process and count helpers read /proc, partly through
 * ReadFile() and CountEntries(). Helper programs are found from the running executable's own path,
 * project sources from a folder fixed at build time.
 */
#include "TestFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    ::remove(path);
    // Zero keeps nftw walking, so one entry that cannot be removed does not spare the rest.
    return 0;
}

}

TemporaryFolder::TemporaryFolder(const char* under)
{
    std::string base = under ? under : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string pattern = base + "/scenecaster-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    path = buffer.data();
}

TemporaryFolder::~TemporaryFolder()
{
    RemoveTree(path);
}

void RemoveTree(const std::string& path)
{
    // Make everything writable first: tests make folders read-only on purpose.
    std::string command = "chmod -R u+rwx '" + path + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        // Nothing to mend: removal below reports nothing either.
    }
    // FTW_DEPTH visits a folder after its contents, when it is empty and can be removed; FTW_PHYS
    // removes symbolic links themselves and leaves their targets alone.
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as empty text, the same as an empty file; callers here
    // count on that for processes that have just ended.
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

void WriteFile(const std::string& path, const std::string& contents)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << contents;
}

bool Exists(const std::string& path)
{
    struct stat info;
    // lstat looks at a link itself, so a dangling link exists too.
    return lstat(path.c_str(), &info) == 0;
}

std::string RealPath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    // A path that cannot be resolved, such as a missing one, comes back as given.
    std::string text = resolved ? resolved : path;
    std::free(resolved);
    return text;
}

bool IsAscii(const std::string& text)
{
    for (char c : text) {
        // Where char is signed, byte 0xC3 is -61 and would pass as ASCII; the cast makes it 195.
        if (static_cast<unsigned char>(c) > 127)
            return false;
    }
    return true;
}

std::vector<int> ProcessesRunning(const std::string& executable, const std::string& marker)
{
    std::vector<int> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return found;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        std::string commandLine = ReadFile("/proc/" + std::string(entry->d_name) + "/cmdline");
        std::string first = commandLine.substr(0, commandLine.find('\0'));
        // The null bytes around the marker make it match a whole argument: "--a-1" is not found in
        // "--a-12".
        bool marked = marker.empty() || commandLine.find(std::string(1, '\0') + marker + '\0') != std::string::npos;
        if (first == executable && marked)
            found.push_back(static_cast<int>(pid));
    }
    closedir(proc);
    return found;
}

std::string UniqueMarker(const char* what)
{
    static int counter = 0;
    return std::string("--") + what + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

bool ProcessAlive(int pid)
{
    // Signal 0 only checks. EPERM means the process exists but belongs to someone else; one that
    // has ended but was not waited for still counts as alive.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

int CountEntries(const std::string& folder)
{
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return -1;
    int count = 0;
    while (dirent* entry = readdir(directory)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(directory);
    return count;
}

int CountOpenDescriptors()
{
    return CountEntries("/proc/self/fd") - 1;  // the one opendir itself holds
}

int CountThreads()
{
    return CountEntries("/proc/self/task");
}

std::string HelperPath(const char* name)
{
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return name;
    self[length] = '\0';
    std::string folder = self;
    // "/b/tests/unit" gives "/b/tests". An empty name then yields "/b/tests/", and
    // ArtifactFolder() searches for that closing slash.
    folder = folder.substr(0, folder.rfind('/'));
    return folder + "/" + name;
}

SpawnEnvironment::SpawnEnvironment(const std::vector<std::string>& extra)
    : variables(extra)
{
    for (char** variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    // Pointers are taken once variables is complete, since a growing vector moves its strings and
    // would leave earlier pointers dangling.
    for (std::string& variable : variables)
        pointers.push_back(variable.data());
    pointers.push_back(nullptr);
}

std::string SourcePath(const std::string& relative)
{
    return std::string(SCENECASTER_SOURCE_DIR) + "/" + relative;
}

std::string DemoSceneText()
{
    return ReadFile(SourcePath("resources/scenes/scenecaster-demo.pov"));
}

std::string WriteScene(const std::string& folder, const std::string& name, const std::string& text)
{
    mkdir(folder.c_str(), 0700);
    std::string scene = folder + "/" + name;
    WriteFile(scene, text);
    return scene;
}

}
