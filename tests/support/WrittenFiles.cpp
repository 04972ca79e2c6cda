/*
 * Tells which files were written between two moments by comparing marks: MarksUnder() takes them
 * before, and WrittenSince() takes them again and reports differences. Files deleted in between
 * are not reported.
 */
#include "WrittenFiles.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace testing_support {

bool FileMark::operator==(const FileMark& other) const
{
    // The inode number reveals a file replaced by another of equal size and time.
    return node == other.node && size == other.size && modified.tv_sec == other.modified.tv_sec
        && modified.tv_nsec == other.modified.tv_nsec;
}

FileMarks MarksUnder(const std::vector<std::string>& folders)
{
    FileMarks marks;
    for (const std::string& folder : folders) {
        std::error_code error;
        // With an error code the walk does not throw: a missing folder adds nothing, and an error
        // midway keeps the marks so far.
        for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
             it.increment(error)) {
            struct stat info;
            if (lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
                marks[it->path().string()] = { info.st_ino, info.st_size, info.st_mtim };
        }
    }
    return marks;
}

std::set<std::string> WrittenSince(const FileMarks& before, const std::vector<std::string>& folders)
{
    std::set<std::string> written;
    for (const auto& [path, mark] : MarksUnder(folders)) {
        auto was = before.find(path);
        if (was == before.end() || !(was->second == mark))
            written.insert(path);
    }
    return written;
}

}
