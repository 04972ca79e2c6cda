#pragma once

#include "kit/support/SupportDefs.h"

#include <string>

// The image sizes the program hands to POV-Ray. The runner ignores a side
// that is not positive, and POV-Ray 3.7 writing PNG fails on a side longer
// than 1000000 pixels ("Invalid IHDR data", no image): a size the user may
// pick is one POV-Ray then renders as asked.
inline constexpr int32 LongestImageSide = 1000000;

bool IsRenderableSide(int32 pixels);
bool IsRenderableSize(int32 width, int32 height);

// One entry of the custom size dialog, read as strtol reads it in base 10:
// blanks, a sign, digits up to the first other character, the rest
// ignored; a number beyond the int32 range gives that range's end.
struct SideEntry {
    int32 pixels = 0;
    // Why the entry is no side POV-Ray renders, a few words that fit the
    // dialog's line, naming the side; empty when it is one.
    std::string problem;
};
SideEntry ReadSideEntry(const char* text, const char* side);
