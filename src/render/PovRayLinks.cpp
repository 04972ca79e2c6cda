#include "render/PovRayLinks.h"

#include "povray/PovRayReach.h"

#include <cstdlib>
#include <cstring>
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
    // The links' names, and the names of the files beside them, must stay
    // short enough for POV-Ray too.
    bool usable = folder != nullptr && folder[0] == '/' && PovRayReadsName(folder) && std::strlen(folder) <= 64;
    return usable ? fs::path(folder) : fs::path("/tmp");
}

}

PovRayLinks::~PovRayLinks()
{
    std::error_code error;
    for (const Link& link : m_links)
        fs::remove(link.path, error);
    if (!m_folder.empty())
        fs::remove(m_folder, error);
}

status_t PovRayLinks::MakeFolder(std::string* problem)
{
    std::error_code error;
    fs::path under = TemporaryFolder();
    // A folder that was there already, perhaps someone else's, is never
    // used.
    for (int attempt = 0; attempt < 100 && m_folder.empty(); ++attempt) {
        fs::path candidate = under / ("scenecaster-" + RandomName());
        if (fs::create_directory(candidate, error))
            m_folder = candidate.string();
        else if (error)
            break;
    }
    if (m_folder.empty()) {
        *problem = "No folder for POV-Ray's links can be made in " + under.string() + ": "
            + (error ? error.message() : std::string("every name was taken")) + ".";
        return error ? B_FROM_POSIX_ERROR(error.value()) : B_FILE_EXISTS;
    }
    fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) {
        *problem = "The folder " + m_folder + " cannot be closed to others: " + error.message() + ".";
        fs::remove(m_folder, error);
        m_folder.clear();
        return B_NOT_ALLOWED;
    }
    return B_OK;
}

std::string PovRayLinks::LinkTo(const std::string& folder, std::string* problem)
{
    if (m_folder.empty() && MakeFolder(problem) != B_OK)
        return {};
    std::error_code error;
    fs::path target = fs::canonical(folder, error);
    if (error) {
        *problem = "The folder " + folder + " cannot be found: " + error.message() + ".";
        return {};
    }
    std::string path = m_folder + "/" + std::to_string(m_links.size());
    fs::create_directory_symlink(target, path, error);
    if (error) {
        *problem = "No link to " + folder + " can be made in " + m_folder + ": " + error.message() + ".";
        return {};
    }
    m_links.push_back({ path, target.string() });
    return path;
}

std::string PovRayLinks::InRealPaths(std::string text) const
{
    for (const Link& link : m_links) {
        // A link's name ends with its number: "/1" is no part of "/10/".
        const std::string through = link.path + "/";
        for (size_t at = text.find(through); at != std::string::npos; at = text.find(through, at)) {
            text.replace(at, through.size(), link.folder + "/");
            at += link.folder.size() + 1;
        }
    }
    return text;
}
