/*
 * Returns the first INI file that opens among four candidates, tried in order: POVINI, the run
 * folder, the home folder, then /etc; empty when none opens.
 */
#include "povray/PovRayStartingIni.h"

#include "kit/storage/File.h"

#include <cstdlib>

namespace {

// Whether POV-Ray can open the file: one it cannot it passes over.
bool Readable(const std::string& path)
{
    BFile file;
    return !path.empty() && file.SetTo(path.c_str(), B_READ_ONLY) == B_OK;
}

}

std::string PovRayStartingIni(const std::string& runFolder)
{
    std::string candidates[4];
    if (const char* named = std::getenv("POVINI"))
        candidates[0] = named;
    if (!runFolder.empty())
        candidates[1] = runFolder + (runFolder.back() == '/' ? "" : "/") + "povray.ini";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        candidates[2] = std::string(home) + "/.povray/3.7/povray.ini";
    candidates[3] = "/etc/povray/3.7/povray.ini";
    // A slot left unset is an empty string, which Readable turns down, so without POVINI the
    // search simply goes on to the run folder.
    for (const std::string& candidate : candidates) {
        if (Readable(candidate))
            return candidate;
    }
    return {};
}
