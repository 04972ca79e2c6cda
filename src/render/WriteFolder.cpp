#include "render/WriteFolder.h"

#include "kit/storage/Entry.h"

#include <string_view>

namespace {

// Where the user can send the image instead of the folder (named to the
// user as what).
std::string WayOut(const char* what)
{
    if (std::string_view(what) == "The image's folder")
        return " The options in More... \xE2\x86\x92 Options, or the INI file, send the image there.";
    return std::string_view(what) == "The output folder" ? " Choose another folder with More... \xE2\x86\x92 Folder."
                                                        : " To render it elsewhere, choose a folder with More... "
                                                          "\xE2\x86\x92 Folder.";
}

}

// Why POV-Ray could not write its files into the folder (named to the user
// as what), as the sentence the user is shown, and the status to report;
// empty when it can.
std::string WriteFolderProblem(const std::string& folder, const char* what, status_t* status)
{
    BEntry entry(folder.c_str(), true);
    *status = entry.InitCheck();
    if (*status == B_OK && !entry.Exists())
        *status = B_ENTRY_NOT_FOUND;
    if (*status == B_OK && !entry.IsDirectory())
        *status = B_NOT_A_DIRECTORY;
    if (*status == B_ENTRY_NOT_FOUND || *status == B_NOT_A_DIRECTORY)
        return std::string(what) + " " + folder + " does not exist."
            + (std::string_view(what) != "The scene's folder" ? WayOut(what) : std::string());
    if (*status == B_OK)
        *status = entry.CheckWriteAccess();
    if (*status == B_OK)
        return {};
    return std::string(what) + " " + folder + " cannot be written to, so POV-Ray cannot save the image there."
        + WayOut(what);
}

// The same when POV-Ray failed at the end of its render, for a folder that
// could no longer be written then; empty when it still can be.
std::string WriteFolderProblemAfter(const std::string& folder, const char* what, status_t* status)
{
    if (WriteFolderProblem(folder, what, status).empty())
        return {};
    BEntry entry(folder.c_str(), true);
    if (!entry.Exists() || !entry.IsDirectory())
        return std::string(what) + " " + folder + " was gone when POV-Ray came to save the image.";
    return std::string(what) + " " + folder + " could not be written to when POV-Ray came to save the image."
        + WayOut(what);
}
