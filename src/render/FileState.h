#pragma once

#include <string>
#include <sys/types.h>
#include <time.h>

// Enough of a file's state to tell whether it was written meanwhile: a run
// takes it of the files POV-Ray may write before it starts, and counts a
// file as the run's own only when it changed since.
struct FileState {
    bool exists = false;
    dev_t device = 0;
    ino_t node = 0;
    off_t size = 0;
    timespec modified {};

    bool operator==(const FileState& other) const;

    // The state of the file at path now; not there for an empty path.
    static FileState Of(const std::string& path);
    // Whether the file at path is there and changed since this state.
    bool WrittenSince(const std::string& path) const;
};
