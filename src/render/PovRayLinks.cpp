#include "render/PovRayLinks.h"

#include "povray/PovRayReach.h"

#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "kit/support/Errors.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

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
    // A folder of a fresh name, closed to everyone else from the start; one
    // that was there already, perhaps someone else's, is never used.
    fs::path under = TemporaryFolder();
    BPath folder;
    if (status_t made = create_private_directory(under.c_str(), "scenecaster-", &folder); made != B_OK) {
        *problem = "No folder for POV-Ray's links can be made in " + under.string() + ": " + status_text(made) + ".";
        return made;
    }
    m_folder = folder.Path();
    return B_OK;
}

void PovRayLinks::Leave()
{
    m_links.clear();
    m_folder.clear();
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
