// Fuzzes what Read makes of the settings file: every attribute the store
// reads gets any length and any bytes (or is missing), written where the kit
// would keep it, in a settings folder of the fuzzer's own. Read must stay
// within its buffers (AddressSanitizer), do nothing undefined
// (UndefinedBehaviorSanitizer), leak nothing, and give values that survive a
// Write and a second Read unchanged.
#include "base/Locations.h"
#include "kit/storage/AttributeStore.h"
#include "kit/storage/File.h"
#include "settings/RDPrefs.h"

#include "TestFiles.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct FuzzedAttribute {
    const char* name;
    type_code type;
};

// Every name Read asks for, one past each list, and the kit's own type table,
// which is outside input as much as the rest.
const FuzzedAttribute Attributes[] = {
    { "xpos", B_INT32_TYPE }, { "ypos", B_INT32_TYPE }, { "width", B_INT32_TYPE }, { "height", B_INT32_TYPE },
    { "language", B_INT32_TYPE }, { "opendir", B_STRING_TYPE }, { "prev0", B_STRING_TYPE },
    { "prev1", B_STRING_TYPE }, { "prev2", B_STRING_TYPE }, { "prev3", B_STRING_TYPE }, { "prev4", B_STRING_TYPE },
    { "prev5", B_STRING_TYPE }, { "prev6", B_STRING_TYPE }, { "prev7", B_STRING_TYPE }, { "prev8", B_STRING_TYPE },
    { "prev9", B_STRING_TYPE }, { "prev10", B_STRING_TYPE }, { "size0", B_RAW_TYPE }, { "size1", B_RAW_TYPE },
    { "size2", B_RAW_TYPE }, { "size3", B_RAW_TYPE }, { "size4", B_RAW_TYPE }, { "size5", B_RAW_TYPE },
    { "quality", B_INT32_TYPE }, { "antialias", B_FLOAT_TYPE }, { "display", B_INT32_TYPE },
    { "rendersize", B_RAW_TYPE }, { "moreshown", B_INT32_TYPE }, { "imageformat", B_INT32_TYPE },
    { "alpha", B_INT32_TYPE }, { "outputdir", B_STRING_TYPE }, { "threads", B_INT32_TYPE },
    { "firstframe", B_INT32_TYPE }, { "lastframe", B_INT32_TYPE }, { "povoptions", B_STRING_TYPE },
    { "renderon", B_INT32_TYPE }, { "partition", B_STRING_TYPE }, { "clustertasks", B_INT32_TYPE },
    { kit::AttributeStore::TypesAttribute, B_RAW_TYPE },
};

constexpr size_t LongestValue = 12 * 1024;

// The fuzzer's own settings and home folder, removed when it exits.
std::unique_ptr<testing_support::TemporaryFolder> root;
std::string settingsFile;

// The pattern repeated to length bytes; zeros when it is empty.
std::string Stretched(const std::string& pattern, size_t length)
{
    if (pattern.empty())
        return std::string(length, '\0');
    std::string value;
    value.reserve(length);
    while (value.size() < length)
        value.append(pattern, 0, std::min(pattern.size(), length - value.size()));
    return value;
}

void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "settings fuzzing: %s\n", what);
        std::abort();
    }
}

struct Snapshot {
    BRect frame;
    int32 language;
    std::string openDirectory;
    std::vector<std::string> scenes;
    std::vector<std::pair<int32, int32>> sizes;
    int32 quality;
    float antiAlias;
    bool display;
    bool hasRenderSize;
    std::pair<int32, int32> renderSize;
    MoreChoices more;
    RenderOnChoices renderOn;
};

Snapshot Take(RDPrefs& prefs)
{
    Snapshot snapshot;
    snapshot.frame = prefs.windowFrame;
    snapshot.language = prefs.GetLanguage();
    snapshot.openDirectory = prefs.GetOpenDirectory();
    for (int32 i = 0; prefs.GetPovFile(i) != nullptr; ++i)
        snapshot.scenes.emplace_back(prefs.GetPovFile(i));
    for (int32 i = 0; i < 8; ++i) {
        int32 width = 0;
        int32 height = 0;
        prefs.GetSize(i, &width, &height);
        snapshot.sizes.emplace_back(width, height);
    }
    const RenderChoices& choices = prefs.render;
    snapshot.quality = choices.quality;
    snapshot.antiAlias = choices.antiAlias;
    snapshot.display = choices.display;
    snapshot.hasRenderSize = choices.renderSize.has_value();
    if (choices.renderSize)
        snapshot.renderSize = { choices.renderSize->width, choices.renderSize->height };
    snapshot.more = prefs.more;
    snapshot.renderOn = prefs.renderOn;
    return snapshot;
}

// Whole numbers this small are exact in a float, and so are their
// differences: such a frame must come back exactly.
bool Exact(const BRect& frame)
{
    constexpr float Limit = 1 << 23;
    for (float edge : { frame.left, frame.top, frame.right, frame.bottom }) {
        if (!(edge > -Limit && edge < Limit))
            return false;
    }
    return true;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    root = std::make_unique<testing_support::TemporaryFolder>();
    setenv("XDG_CONFIG_HOME", (*root / "config").c_str(), 1);
    setenv("HOME", root->Path().c_str(), 1);
    settingsFile = Locations::SettingsFile();
    // The store traces every size it hands out; the fuzzer reports on
    // standard error.
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    std::remove(settingsFile.c_str());
    std::remove(kit::AttributeStore::FallbackPath(settingsFile).c_str());
    {
        BFile file(settingsFile.c_str(), B_READ_WRITE | B_CREATE_FILE);
        Check(file.InitCheck() == B_OK, "the settings file cannot be made");
        for (const FuzzedAttribute& attribute : Attributes) {
            if (!input.ConsumeBool())
                continue;
            // A short value as given, or stretched to any length up to a
            // few buffers' worth, so that long values do not wait for long
            // inputs.
            std::string value = input.ConsumeRandomLengthString(64);
            if (input.ConsumeBool())
                value = Stretched(value, input.ConsumeIntegralInRange<size_t>(0, LongestValue));
            file.WriteAttr(attribute.name, attribute.type, 0, value.data(), value.size());
        }
    }

    RDPrefs first;
    first.Read();
    Snapshot read = Take(first);
    Check(read.openDirectory.size() <= 255, "the folder is longer than its buffer");
    Check(read.scenes.size() <= 10, "more than ten scenes");
    for (const std::string& scene : read.scenes)
        Check(scene.size() <= 511, "a scene path is longer than its buffer");
    Check(read.quality >= 0 && read.quality <= 11, "a quality POV-Ray does not have");
    Check(read.antiAlias >= 0.0f && read.antiAlias <= 11.0f, "an anti-aliasing threshold out of range");
    Check(!read.hasRenderSize || (read.renderSize.first > 0 && read.renderSize.second > 0),
        "a render size that is not positive");
    const MoreChoices& more = read.more;
    Check(more.imageType >= 0 && more.imageType < MoreChoices::ImageTypes, "an image type the menu does not have");
    Check(more.threads >= 0, "a negative thread count");
    Check(more.firstFrame >= -1 && more.lastFrame >= -1, "a frame below none");
    Check(more.outputFolder.size() <= MoreChoices::FolderCapacity, "the output folder is longer than kept");
    Check(more.povRayOptions.size() <= MoreChoices::OptionsCapacity, "the options are longer than kept");
    Check(read.renderOn.partition.size() <= RenderOnChoices::PartitionCapacity, "the partition is longer than kept");
    Check(read.renderOn.tasks >= 0 && read.renderOn.tasks <= MostClusterTasks, "a task count out of range");
    first.Write();

    RDPrefs second;
    second.Read();
    Snapshot again = Take(second);
    Check(again.language == read.language, "the language changed");
    Check(again.openDirectory == read.openDirectory, "the folder changed");
    Check(again.scenes == read.scenes, "the scenes changed");
    Check(again.sizes == read.sizes, "the sizes changed");
    Check(again.quality == read.quality, "the quality changed");
    Check(again.antiAlias == read.antiAlias, "the anti-aliasing changed");
    Check(again.display == read.display, "the display changed");
    Check(again.hasRenderSize == read.hasRenderSize && again.renderSize == read.renderSize,
        "the render size changed");
    const MoreChoices& moreAgain = again.more;
    Check(moreAgain.panelShown == more.panelShown && moreAgain.imageType == more.imageType
            && moreAgain.alpha == more.alpha && moreAgain.outputFolder == more.outputFolder
            && moreAgain.threads == more.threads && moreAgain.firstFrame == more.firstFrame
            && moreAgain.lastFrame == more.lastFrame && moreAgain.povRayOptions == more.povRayOptions,
        "the More panel's choices changed");
    Check(again.renderOn.where == read.renderOn.where && again.renderOn.partition == read.renderOn.partition
            && again.renderOn.tasks == read.renderOn.tasks,
        "the cluster choices changed");
    if (Exact(read.frame))
        Check(again.frame == read.frame, "the frame changed");
    return 0;
}
