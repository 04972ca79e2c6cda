/*
 * Decides whether POV-Ray can take a path as it is, and otherwise looks for a relative way from
 * the run folder that passes the same test.
 */
#include "povray/PovRayReach.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool PovRayReadsName(const std::string& name)
{
    for (char byte : name) {
        if (static_cast<unsigned char>(byte) > 127)
            return false;
    }
    return true;
}

bool PovRayReadsPath(const std::string& path)
{
    return path.size() <= PovRayMostPathBytes && PovRayReadsName(path);
}

std::optional<std::string> PovRayWayTo(const std::string& path, const std::string& runFolder)
{
    if (PovRayReadsPath(path))
        return path;
    // A closing "/" leaves no last name, so "/a/b/" is cut to "/a/b" with the name b; at "/"
    // itself the first test ends the loop.
    fs::path given(path);
    while (given.has_relative_path() && !given.has_filename())
        given = given.parent_path();
    std::error_code error;
    fs::path from = fs::canonical(runFolder, error);
    if (error)
        return std::nullopt;
    fs::path folder = fs::canonical(given.parent_path(), error);
    if (error)
        return std::nullopt;
    fs::path way = (folder / given.filename()).lexically_relative(from);
    if (way.empty())
        return std::nullopt;
    std::string text = way.string();
    if (!PovRayReadsPath(text))
        return std::nullopt;
    return text;
}
