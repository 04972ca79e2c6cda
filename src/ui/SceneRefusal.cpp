#include "ui/SceneRefusal.h"

#include "kit/storage/Entry.h"
#include "kit/support/Errors.h"

std::string WhyNoScene(const BEntry& entry, const std::string& shown)
{
    std::string lead = "\"" + shown + "\" cannot be the scene: ";
    status_t status = entry.InitCheck();
    if (status == B_OK && !entry.Exists())
        status = B_ENTRY_NOT_FOUND;
    // A missing folder on the way, and a link that leads nowhere, are as
    // missing to the user as the file itself.
    if (status == B_ENTRY_NOT_FOUND || status == B_NOT_A_DIRECTORY)
        return lead + "there is no such file.";
    if (status != B_OK)
        return lead + status_text(status) + ".";
    if (entry.IsDirectory())
        return lead + "it is a folder, not a scene file.";
    if (!entry.IsFile())
        return lead + "it is not a regular file.";
    return {};
}
