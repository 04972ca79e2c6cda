#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>
#include <sys/types.h>
#include <time.h>

namespace testing_support {

// Enough of a regular file's state to tell whether something wrote it.
struct FileMark {
    ino_t node = 0;
    off_t size = 0;
    timespec modified {};

    bool operator==(const FileMark& other) const;
};

// Every regular file under the folders (hidden ones too), with its mark.
using FileMarks = std::map<std::string, FileMark>;
FileMarks MarksUnder(const std::vector<std::string>& folders);

// The files under the folders that are new, or were written, since before.
std::set<std::string> WrittenSince(const FileMarks& before, const std::vector<std::string>& folders);

}
