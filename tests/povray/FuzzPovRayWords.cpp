// Fuzzes the reader of the user's words of options, from the settings file
// or the Options field: any bytes. It must stay within its buffers
// (AddressSanitizer), do nothing undefined (UndefinedBehaviorSanitizer), and
// keep its promise: each word it takes is said to POV-Ray so that, read
// back, it is the same option, and what the options render is a real run.
#include "povray/PovRayArea.h"
#include "povray/PovRayFrames.h"
#include "povray/PovRayImageName.h"
#include "povray/PovRayWords.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool holds, const char* what, const std::string& word)
{
    if (!holds) {
        std::fprintf(stderr, "option words fuzzing: %s: \"%s\"\n", what, word.c_str());
        std::abort();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<PovRayWord> words = SplitPovRayWords(text);
    std::vector<std::string> arguments = PovRayOptionWords(text);
    Check(arguments.size() == words.size(), "not one argument a word", text);

    PovRaySettings settings;
    for (size_t index = 0; index < words.size(); ++index) {
        const PovRayWord& word = words[index];
        Check(!word.text.empty(), "an empty word", word.typed);
        Check(arguments[index].find('\0') == std::string::npos, "a zero byte in an argument", word.typed);
        PovRayOption option = ReadPovRayOption(word.text);
        settings.Apply(option);
        std::optional<std::string> argument = option.Refused() ? std::nullopt : option.Argument();
        if (!argument)
            continue;
        Check(*argument == arguments[index], "another argument than the words give", word.text);
        std::vector<PovRayWord> again = SplitPovRayWords(*argument);
        Check(again.size() == 1, "an argument that is not one word", *argument);
        PovRayOption back = ReadPovRayOption(again[0].text);
        Check(!back.Refused(), "an argument read back refused", *argument);
        Check(back.kind == option.kind && back.name == option.name && back.on == option.on
                && back.value == option.value && back.key == option.key && back.type == option.type,
            "an argument read back as another option", *argument);
    }

    PovRayFrames frames = FramesOf(settings);
    Check(frames.Count() >= 1, "a run of no frames", text);
    Check(frames.first <= frames.last && frames.step >= 1, "frames out of order", text);
    Check(!frames.animation || (frames.digits >= 1 && frames.digits <= 11), "frame digits out of range", text);
    std::string image = PovRayImageName(settings, frames, frames.first);
    PovRayImageName(settings, frames, frames.last);
    Check(image.find('\0') == std::string::npos, "a zero byte in an image name", text);
    AreaOf(settings, settings.width.value_or(320), settings.height.value_or(240));
    return 0;
}
