// Fuzzes the reader of INI files: any bytes as the file, and a section asked
// for. It must stay within its buffers (AddressSanitizer), do nothing
// undefined (UndefinedBehaviorSanitizer), and give options on lines of the
// file, in order, stopping at the one it refuses.
#include "povray/PovRayFrames.h"
#include "povray/PovRayImageName.h"
#include "povray/PovRayIni.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "INI fuzzing: %s\n", what);
        std::abort();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    std::string section = input.ConsumeRandomLengthString(32);
    std::string text = input.ConsumeRemainingBytesAsString();
    PovRayIni ini = ParsePovRayIni(text, section);

    int32 lines = 1 + static_cast<int32>(std::count(text.begin(), text.end(), '\n'))
        + static_cast<int32>(std::count(text.begin(), text.end(), '\r'));
    int32 previous = 1;
    for (const PovRayIniOption& option : ini.options) {
        Check(option.line >= previous && option.line <= lines, "an option off the file's lines or out of order");
        Check(!option.option.Refused(), "a refused option among those taken");
        previous = option.line;
    }
    Check(ini.Refused() == (ini.refusedLine > 0), "a refusal without its line");
    Check(!ini.Refused() || ini.refusedLine >= previous, "options taken after the refusal");
    Check(ini.Refused() == !ini.settings.refused.empty(), "a refusal the settings do not hold");

    PovRayFrames frames = FramesOf(ini.settings);
    Check(frames.Count() >= 1, "a run of no frames");
    PovRayImageName(ini.settings, frames, frames.last);
    return 0;
}
