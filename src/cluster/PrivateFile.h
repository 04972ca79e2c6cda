#pragma once

#include "kit/support/SupportDefs.h"

#include <string>

// A file only this user can read or write, for text that is handed to
// another program by name and must not be read or swapped by anyone else
// meanwhile. It lives in a folder of its own, made under a fresh name in
// $TMPDIR (or /tmp) and closed to everyone else (0700) before the file is
// made in it, exclusively and with mode 0600. Both go with the object.
class PrivateFile {
public:
    PrivateFile() = default;
    ~PrivateFile();
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    // Writes text into a new file called leaf; on failure nothing is left
    // and problem says why.
    status_t Create(const std::string& leaf, const std::string& text, std::string* problem);
    // The file's path, empty before Create.
    const std::string& Path() const { return m_path; }
    void Remove();

private:
    std::string m_folder;
    std::string m_path;
};
