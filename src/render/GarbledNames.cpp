/*
 * Rewrites in place the arguments whose names POV-Ray would garble, and stops at the first that
 * cannot be given. A way from the run folder is tried before a link, and a file is tried whole
 * before its folder is. Whatever way is found must pass PovRayReadsPath before it is written back.
 * Arguments handled before a failure stay rewritten.
 */
#include "render/GarbledNames.h"

#include "povray/PovRayReach.h"
#include "render/PovRayLinks.h"

#include <optional>

namespace {

// Gives "/maps" for "/maps/a.png", "/" for "/a.png" and an empty string for a bare name.
std::string ParentOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The way POV-Ray reads to the folder: from the run folder, or a link.
std::optional<std::string> WayToFolder(const std::string& folder, const std::string& runFolder, PovRayLinks* links,
    std::string* problem)
{
    // A link is asked for only when no direct way exists. An empty link counts as no way, and the
    // reason is then looked for in problem.
    if (std::optional<std::string> way = PovRayWayTo(folder, runFolder))
        return way;
    if (links == nullptr)
        return std::nullopt;
    std::string link = links->LinkTo(folder, problem);
    return link.empty() ? std::nullopt : std::optional<std::string>(link);
}

}

std::string GiveGarbledNames(std::vector<std::string>& arguments, const std::vector<GarbledName>& names,
    const std::string& runFolder, PovRayLinks* links)
{
    const std::string cannot = "POV-Ray 3.7 reads no letter outside ASCII in a name it is given, nor a path of more "
                               "than " + std::to_string(PovRayMostPathBytes) + " bytes";
    for (const GarbledName& name : names) {
        // An entry that points at no argument is passed over and is not an error.
        if (name.argument < 0 || static_cast<size_t>(name.argument) >= arguments.size())
            continue;
        // A library folder is a folder with or without its slash; any other
        // name is one only with it.
        bool folder = name.option.key == PovRayKey::LibraryPath
            || (!name.option.value.empty() && name.option.value.back() == '/');
        std::string problem;
        std::optional<std::string> way;
        if (folder) {
            way = WayToFolder(name.path, runFolder, links, &problem);
            if (way && name.option.value.back() == '/' && way->back() != '/')
                *way += "/";
        } else {
            std::string leaf = LeafOf(name.path);
            // Tested before a way is looked for, so no link is requested for a file that would be
            // refused anyway.
            if (!PovRayReadsName(leaf))
                return "POV-Ray 3.7 cannot be given " + name.typed + ": it garbles every letter outside ASCII in a "
                       "file's own name (" + leaf + "), whatever way it is given. Rename the file with plain "
                       "letters.";
            way = PovRayWayTo(name.path, runFolder);
            if (!way) {
                // Only the folder is replaced: if "/tmp/k" stands for the parent of "a.png", the
                // way becomes "/tmp/k/a.png".
                way = WayToFolder(ParentOf(name.path), runFolder, links, &problem);
                if (way)
                    *way += "/" + leaf;
            }
        }
        // A way can be found and still be unreadable, for instance too long once the leaf is
        // added; it then fails like a missing one.
        if (way && !PovRayReadsPath(*way))
            way.reset();
        if (!way)
            return "POV-Ray cannot be given " + name.path + " (" + name.typed + "): " + cannot + ", and "
                + (!problem.empty() ? problem
                    : links == nullptr ? "on a cluster there is no other way to it from " + runFolder + "."
                                       : "the folder it is in is not there.");
        // Works on a copy, so the caller's list keeps the original value; the option's other
        // fields carry over and Argument writes the new value in the form POV-Ray reads.
        PovRayOption given = name.option;
        given.value = *way;
        std::optional<std::string> argument = given.Argument();
        if (!argument)
            return "POV-Ray cannot be given " + name.path + " (" + name.typed + "): its command line takes no path "
                   "that holds both ' and \"";
        arguments[static_cast<size_t>(name.argument)] = *argument;
    }
    return {};
}
