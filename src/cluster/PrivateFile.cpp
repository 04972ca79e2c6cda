#include "cluster/PrivateFile.h"

#include "kit/storage/File.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string RandomName()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    std::uniform_int_distribution<size_t> pick(0, sizeof Letters - 2);
    std::string name;
    for (int i = 0; i < 10; ++i)
        name += Letters[pick(source)];
    return name;
}

fs::path TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && folder[0] == '/' ? fs::path(folder) : fs::path("/tmp");
}

}

PrivateFile::~PrivateFile()
{
    Remove();
}

status_t PrivateFile::Create(const std::string& leaf, const std::string& text, std::string* problem)
{
    Remove();
    std::error_code error;
    fs::path under = TemporaryFolder();
    // create_directory makes the folder or reports that the name is taken;
    // a folder that was there already, perhaps someone else's, is never used.
    for (int attempt = 0; attempt < 100 && m_folder.empty(); ++attempt) {
        fs::path candidate = under / ("scenecaster-" + RandomName());
        if (fs::create_directory(candidate, error))
            m_folder = candidate.string();
        else if (error)
            break;
    }
    if (m_folder.empty()) {
        *problem = "No private file can be made in " + under.string() + ": "
            + (error ? error.message() : std::string("every name was taken")) + ".";
        return error ? B_FROM_POSIX_ERROR(error.value()) : B_FILE_EXISTS;
    }
    // Until this, others could at most look into the empty folder (the
    // umask never lets them write there); from here on they cannot enter it.
    fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) {
        *problem = "The private folder " + m_folder + " cannot be closed to others: " + error.message() + ".";
        status_t status = B_FROM_POSIX_ERROR(error.value());
        Remove();
        return status;
    }

    std::string path = m_folder + "/" + leaf;
    BFile file;
    status_t status = file.SetTo(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
    if (status == B_OK) {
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
    std::error_code error;
    if (!m_path.empty())
        fs::remove(m_path, error);
    if (!m_folder.empty())
        fs::remove(m_folder, error);
    m_path.clear();
    m_folder.clear();
}
