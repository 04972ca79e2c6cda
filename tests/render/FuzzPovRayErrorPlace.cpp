// Fuzzes the finder of the place a fatal-error text names: any bytes as the
// text, also lines of every length around POV-Ray's 80 columns. It must
// stay within its strings (AddressSanitizer), do nothing undefined, and give
// a place only with a name and a line from 1; the text with the place
// unbroken is never longer than the text.
#include "povray/PovRayErrorPlace.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<PovRayErrorPlace> place = PovRayErrorPlace::In(text);
    if (place && (place->file.empty() || place->line < 1))
        std::abort();
    std::string unbroken = PovRayErrorPlace::WithPlaceUnbroken(text);
    if (unbroken.size() > text.size() || (!place && unbroken != text))
        std::abort();
    if (place)
        place->PathFrom("/nonexistent folder");
    return 0;
}
