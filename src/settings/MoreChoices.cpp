/*
 * Loads and saves the More panel's choices, one attribute each. The reading side checks each value
 * against its own range or length and puts the default of a fresh MoreChoices in place of one that
 * fails, so choices is filled completely whatever the file holds. The writing side reports a
 * failure and goes on to the next value.
 */
#include "settings/MoreChoices.h"

#include "kit/storage/Node.h"
#include "settings/PrefsAttributes.h"

namespace {

bool ReadSwitch(BNode& file, const char* name, bool fallback)
{
    int32 value = PrefsAttributes::ReadNumber(file, name, fallback ? 1 : 0);
    // A number other than 0 or 1 is damage, not "on": 7 gives the fallback.
    return value == 0 || value == 1 ? value == 1 : fallback;
}

int32 ReadInRange(BNode& file, const char* name, int32 least, int32 most, int32 fallback)
{
    int32 value = PrefsAttributes::ReadNumber(file, name, fallback);
    // A value out of range is replaced, not moved to the nearest limit. Both limits are allowed.
    return value >= least && value <= most ? value : fallback;
}

}

using PrefsAttributes::ReadWholeText;
using PrefsAttributes::ReportUnsaved;

void ReadMoreChoices(BNode& file, MoreChoices* choices)
{
    MoreChoices defaults;
    choices->panelShown = ReadSwitch(file, "moreshown", defaults.panelShown);
    // The last valid index is one less than the count, so 8 passes and 9 gives the default.
    choices->imageType = ReadInRange(file, "imageformat", 0, MoreChoices::ImageTypes - 1, defaults.imageType);
    choices->alpha = ReadSwitch(file, "alpha", defaults.alpha);
    choices->outputFolder = ReadWholeText(file, "outputdir", MoreChoices::FolderCapacity, defaults.outputFolder);
    // A relative folder would depend on the directory the program was started in, so only an
    // absolute path or the empty text is kept.
    if (!choices->outputFolder.empty() && choices->outputFolder.front() != '/')
        choices->outputFolder = defaults.outputFolder;
    choices->threads = ReadInRange(file, "threads", 0, INT32_MAX, defaults.threads);
    // The range starts at -1 because that value stands for no frame chosen.
    choices->firstFrame = ReadInRange(file, "firstframe", -1, INT32_MAX, defaults.firstFrame);
    choices->lastFrame = ReadInRange(file, "lastframe", -1, INT32_MAX, defaults.lastFrame);
    choices->povRayOptions = ReadWholeText(file, "povoptions", MoreChoices::OptionsCapacity, defaults.povRayOptions);
}

void WriteMoreChoices(BNode& file, const MoreChoices& choices)
{
    // Switches are stored as 1 or 0, the only numbers ReadSwitch accepts.
    ReportUnsaved(file, "moreshown", PrefsAttributes::WriteNumber(file, "moreshown", choices.panelShown ? 1 : 0));
    ReportUnsaved(file, "imageformat", PrefsAttributes::WriteNumber(file, "imageformat", choices.imageType));
    ReportUnsaved(file, "alpha", PrefsAttributes::WriteNumber(file, "alpha", choices.alpha ? 1 : 0));
    ReportUnsaved(file, "outputdir", PrefsAttributes::WriteText(file, "outputdir", choices.outputFolder.c_str()));
    ReportUnsaved(file, "threads", PrefsAttributes::WriteNumber(file, "threads", choices.threads));
    ReportUnsaved(file, "firstframe", PrefsAttributes::WriteNumber(file, "firstframe", choices.firstFrame));
    ReportUnsaved(file, "lastframe", PrefsAttributes::WriteNumber(file, "lastframe", choices.lastFrame));
    ReportUnsaved(file, "povoptions", PrefsAttributes::WriteText(file, "povoptions", choices.povRayOptions.c_str()));
}
