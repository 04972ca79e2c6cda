/*
 * Loads and stores the More panel's choices, one attribute each, in a settings file the caller has
 * opened. Read and Write must use the same attribute names, or a choice is lost between runs.
 * Reading replaces just the value that fails its check with its default and keeps the others;
 * writing reports an attribute that fails and goes on to the next.
 */
#include "settings/MoreChoices.h"

#include "kit/storage/Node.h"
#include "settings/PrefsAttributes.h"

namespace {

bool ReadSwitch(BNode& file, const char* name, bool fallback)
{
    // A stored 2 is neither on nor off, so it gives fallback instead of counting as true.
    int32 value = PrefsAttributes::ReadNumber(file, name, fallback ? 1 : 0);
    return value == 0 || value == 1 ? value == 1 : fallback;
}

int32 ReadInRange(BNode& file, const char* name, int32 least, int32 most, int32 fallback)
{
    int32 value = PrefsAttributes::ReadNumber(file, name, fallback);
    // Nothing is clamped: an "imageformat" of 9 gives the default 0, not the nearest type 8.
    return value >= least && value <= most ? value : fallback;
}

}

using PrefsAttributes::ReadWholeText;
using PrefsAttributes::ReportUnsaved;

void MoreChoices::Read(BNode& file)
{
    // Defaults come from a fresh object, so the result doesn't depend on what this one held
    // before.
    MoreChoices defaults;
    panelShown = ReadSwitch(file, "moreshown", defaults.panelShown);
    imageType = ReadInRange(file, "imageformat", 0, ImageTypes - 1, defaults.imageType);
    alpha = ReadSwitch(file, "alpha", defaults.alpha);
    // The capacity counts the NUL that Write stores, so the longest path that comes back has 4095
    // characters.
    outputFolder = ReadWholeText(file, "outputdir", FolderCapacity, defaults.outputFolder);
    // The empty test comes first because front() on an empty string is undefined.
    if (!outputFolder.empty() && outputFolder.front() != '/')
        outputFolder = defaults.outputFolder;
    threads = ReadInRange(file, "threads", 0, INT32_MAX, defaults.threads);
    firstFrame = ReadInRange(file, "firstframe", -1, INT32_MAX, defaults.firstFrame);
    lastFrame = ReadInRange(file, "lastframe", -1, INT32_MAX, defaults.lastFrame);
    povRayOptions = ReadWholeText(file, "povoptions", OptionsCapacity, defaults.povRayOptions);
}

void MoreChoices::Write(BNode& file) const
{
    ReportUnsaved(file, "moreshown", PrefsAttributes::WriteNumber(file, "moreshown", panelShown ? 1 : 0));
    ReportUnsaved(file, "imageformat", PrefsAttributes::WriteNumber(file, "imageformat", imageType));
    ReportUnsaved(file, "alpha", PrefsAttributes::WriteNumber(file, "alpha", alpha ? 1 : 0));
    ReportUnsaved(file, "outputdir", PrefsAttributes::WriteText(file, "outputdir", outputFolder.c_str()));
    ReportUnsaved(file, "threads", PrefsAttributes::WriteNumber(file, "threads", threads));
    ReportUnsaved(file, "firstframe", PrefsAttributes::WriteNumber(file, "firstframe", firstFrame));
    ReportUnsaved(file, "lastframe", PrefsAttributes::WriteNumber(file, "lastframe", lastFrame));
    ReportUnsaved(file, "povoptions", PrefsAttributes::WriteText(file, "povoptions", povRayOptions.c_str()));
}
