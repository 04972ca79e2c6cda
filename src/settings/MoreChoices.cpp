#include "settings/MoreChoices.h"

#include "kit/storage/Node.h"
#include "kit/support/Errors.h"
#include "settings/PrefsAttributes.h"

#include <cstdio>
#include <vector>

namespace {

bool ReadSwitch(BNode& file, const char* name, bool fallback)
{
    int32 value = PrefsAttributes::ReadNumber(file, name, fallback ? 1 : 0);
    return value == 0 || value == 1 ? value == 1 : fallback;
}

int32 ReadInRange(BNode& file, const char* name, int32 least, int32 most, int32 fallback)
{
    int32 value = PrefsAttributes::ReadNumber(file, name, fallback);
    return value >= least && value <= most ? value : fallback;
}

// A text that filled the whole buffer may have been cut, and a cut folder
// or option is another one: only a text that fits whole counts.
std::string ReadWholeText(BNode& file, const char* name, size_t capacity, const std::string& fallback)
{
    std::vector<char> buffer(capacity + 1);
    ssize_t read = PrefsAttributes::ReadText(file, name, buffer.data(), buffer.size());
    if (read < 0 || static_cast<size_t>(read) > capacity)
        return fallback;
    return buffer.data();
}

void Save(BNode& file, const char* name, status_t status)
{
    if (status != B_OK && file.InitCheck() == B_OK)
        std::fprintf(stderr, "[Raydock] RDPrefs : %s not saved: %s\n", name, status_text(status));
}

}

void ReadMoreChoices(BNode& file, MoreChoices* choices)
{
    MoreChoices defaults;
    choices->panelShown = ReadSwitch(file, "moreshown", defaults.panelShown);
    choices->imageType = ReadInRange(file, "imageformat", 0, MoreChoices::ImageTypes - 1, defaults.imageType);
    choices->alpha = ReadSwitch(file, "alpha", defaults.alpha);
    choices->outputFolder = ReadWholeText(file, "outputdir", MoreChoices::FolderCapacity, defaults.outputFolder);
    if (!choices->outputFolder.empty() && choices->outputFolder.front() != '/')
        choices->outputFolder = defaults.outputFolder;
    choices->threads = ReadInRange(file, "threads", 0, INT32_MAX, defaults.threads);
    choices->firstFrame = ReadInRange(file, "firstframe", -1, INT32_MAX, defaults.firstFrame);
    choices->lastFrame = ReadInRange(file, "lastframe", -1, INT32_MAX, defaults.lastFrame);
    choices->povRayOptions = ReadWholeText(file, "povoptions", MoreChoices::OptionsCapacity, defaults.povRayOptions);
}

void WriteMoreChoices(BNode& file, const MoreChoices& choices)
{
    Save(file, "moreshown", PrefsAttributes::WriteNumber(file, "moreshown", choices.panelShown ? 1 : 0));
    Save(file, "imageformat", PrefsAttributes::WriteNumber(file, "imageformat", choices.imageType));
    Save(file, "alpha", PrefsAttributes::WriteNumber(file, "alpha", choices.alpha ? 1 : 0));
    Save(file, "outputdir", PrefsAttributes::WriteText(file, "outputdir", choices.outputFolder.c_str()));
    Save(file, "threads", PrefsAttributes::WriteNumber(file, "threads", choices.threads));
    Save(file, "firstframe", PrefsAttributes::WriteNumber(file, "firstframe", choices.firstFrame));
    Save(file, "lastframe", PrefsAttributes::WriteNumber(file, "lastframe", choices.lastFrame));
    Save(file, "povoptions", PrefsAttributes::WriteText(file, "povoptions", choices.povRayOptions.c_str()));
}
