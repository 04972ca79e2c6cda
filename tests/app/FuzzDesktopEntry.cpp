// A desktop entry from any bytes, found by an id from any bytes: the first
// line is the id, the rest the entry, kept in a folder of the fuzzer's own
// as a file of that folder. Find must stay inside the folder whatever the
// id says, and the program's name is read without running anything.
#include "app/DesktopEntry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Folder {
    Folder()
    {
        const char* temporary = std::getenv("TMPDIR");
        path = std::string(temporary && *temporary ? temporary : "/tmp") + "/scenecaster-fuzz-XXXXXX";
        if (mkdtemp(path.data()) == nullptr)
            std::abort();
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folder folder;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t line = bytes.find('\n');
    std::string id = line == std::string::npos ? "" : bytes.substr(0, std::min<size_t>(line, 200));
    std::string entry = line == std::string::npos ? bytes : bytes.substr(line + 1);
    std::string path = folder.path + "/fuzzed.desktop";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || (!entry.empty() && std::fwrite(entry.data(), 1, entry.size(), file) != entry.size())
        || std::fclose(file) != 0)
        std::abort();

    if (std::optional<DesktopEntry> read = DesktopEntry::Read(path)) {
        std::string name = read->ProgramName();
        // The name of a program, not a path to one.
        if (name.find('/') != std::string::npos)
            std::abort();
    }
    if (std::optional<DesktopEntry> found = DesktopEntry::Find(id, { folder.path }))
        found->ProgramName();
    return 0;
}
