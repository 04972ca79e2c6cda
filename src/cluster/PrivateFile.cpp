/*
 * Makes one file in a folder of its own and takes both away again. Create drops what the object
 * held before, then makes the folder and the file and sets its mode before any text goes in. The
 * two members name only what has been made, so Remove can run after a partial Create, and more
 * than once.
 */
#include "cluster/PrivateFile.h"

#include "kit/storage/File.h"
#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "kit/support/Errors.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string TemporaryFolder()
{
    // A relative or empty TMPDIR counts as unset, so the path never depends on the working
    // directory.
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && folder[0] == '/' ? folder : "/tmp";
}

}

PrivateFile::~PrivateFile()
{
    Remove();
}

status_t PrivateFile::Create(const std::string& leaf, const std::string& text, std::string* problem)
{
    Remove();
    // A folder of a fresh name, closed to everyone else from the start; one
    // that was there already, perhaps someone else's, is never used.
    std::string under = TemporaryFolder();
    BPath folder;
    if (status_t made = create_private_directory(under.c_str(), "scenecaster-", &folder); made != B_OK) {
        *problem = "No private file can be made in " + under + ": " + status_text(made) + ".";
        return made;
    }
    m_folder = folder.Path();

    std::error_code error;
    std::string path = m_folder + "/" + leaf;
    BFile file;
    status_t status = file.SetTo(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
    if (status == B_OK) {
        // Set only once the exclusive open has succeeded: after a failed open, Remove must not
        // delete a file that something else put there.
        m_path = path;
        fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
        if (error)
            status = B_FROM_POSIX_ERROR(error.value());
    }
    if (status == B_OK) {
        ssize_t written = file.Write(text.data(), text.size());
        if (written < 0)
            status = static_cast<status_t>(written);
        else if (static_cast<size_t>(written) != text.size())
            status = B_IO_ERROR;
    }
    if (status != B_OK) {
        *problem = "The file " + path + " cannot be written: " + status_text(status) + ".";
        Remove();
    }
    return status;
}

void PrivateFile::Remove()
{
    // Errors are taken here and dropped, since the destructor also comes this way and must not
    // throw.
    std::error_code error;
    if (!m_path.empty())
        fs::remove(m_path, error);
    // The folder goes second, because fs::remove takes a directory only when it is empty.
    if (!m_folder.empty())
        fs::remove(m_folder, error);
    m_path.clear();
    m_folder.clear();
}
