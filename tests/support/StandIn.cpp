/*
 * Puts a link to the argv recorder first on PATH and reads back what its runs noted. The
 * constructor sets up the folder, the link and the variables that tell the recorder where to
 * write; Record() and Records() split the files it leaves into parts. Two helpers beside it poll
 * for a condition and find processes by working folder.
 */
#include "StandIn.h"

#include "RunFiles.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

// The order of the members matters: the paths need the folder, and on destruction PATH and the
// recorder's variables are put back before the folder is removed.
StandIn::StandIn(const char* name)
    : link(folder / name)
    , recordFile(folder / "record")
    , recordFolder(folder / "records")
    , searchPath("PATH", folder.Path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"))
    , recordTo("RECORDER_OUT", recordFile)
    , recordEach("RECORDER_EACH", recordFolder)
{
    if (symlink(HelperPath("argv-recorder").c_str(), link.c_str()) != 0)
        throw std::runtime_error("cannot link the stand-in " + link);
    if (mkdir(recordFolder.c_str(), 0755) != 0)
        throw std::runtime_error("cannot make the stand-in's records folder " + recordFolder);
}

namespace {

std::vector<std::string> PartsOf(const std::string& record)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('\0', start);
        if (end == std::string::npos)
            end = record.size();
        // Empty arguments are kept: "/w", "a" and "", each closed by a null byte, give three
        // parts, and the last null byte adds no fourth.
        parts.push_back(record.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}

std::vector<std::string> StandIn::Record() const
{
    return PartsOf(ReadFile(recordFile));
}

std::vector<std::vector<std::string>> StandIn::Records() const
{
    std::vector<std::vector<std::string>> records;
    for (const std::string& leaf : EntriesOf(recordFolder))
        records.push_back(PartsOf(ReadFile(recordFolder + "/" + leaf)));
    return records;
}

void StandIn::ForgetRecord() const
{
    unlink(recordFile.c_str());
    for (const std::string& leaf : EntriesOf(recordFolder))
        unlink((recordFolder + "/" + leaf).c_str());
}

void WaitUntil(const std::function<bool()>& condition)
{
    while (!condition())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::vector<int> ProcessesIn(const std::string& executable, const std::string& folder)
{
    std::vector<int> found;
    // The kernel's cwd link holds a path free of symbolic links, so the folder must be resolved
    // before the two are compared.
    std::string wanted = RealPath(folder);
    for (int pid : ProcessesRunning(executable)) {
        char where[4096];
        std::string link = "/proc/" + std::to_string(pid) + "/cwd";
        ssize_t length = readlink(link.c_str(), where, sizeof where - 1);
        if (length > 0 && std::string(where, static_cast<size_t>(length)) == wanted)
            found.push_back(pid);
    }
    return found;
}

}
