#pragma once

#include <string>

// The file of that name in the folder, with one slash between them (none
// more after the root); the bare name when there is no folder.
inline std::string InFolder(const std::string& folder, const std::string& leaf)
{
    if (folder.empty())
        return leaf;
    return folder + (folder == "/" ? "" : "/") + leaf;
}
