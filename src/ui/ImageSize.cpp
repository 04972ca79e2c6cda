/*
 * Parses a typed image side and checks it against the range from 1 to LongestImageSide.
 */
#include "ui/ImageSize.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

bool IsRenderableSide(int32 pixels)
{
    return pixels > 0 && pixels <= LongestImageSide;
}

bool IsRenderableSize(int32 width, int32 height)
{
    return IsRenderableSide(width) && IsRenderableSide(height);
}

SideEntry ReadSideEntry(const char* text, const char* side)
{
    SideEntry entry;
    char* end = nullptr;
    // With a 64-bit long, 4294967297 would wrap to 1 in a bare cast; clamped to 2147483647, it is
    // refused.
    long number = std::strtol(text, &end, 10);
    // As on a machine whose long is 32 bits wide.
    entry.pixels = static_cast<int32>(
        std::clamp<long>(number, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
    // Tested first, because text without digits also yields 0.
    if (end == text)
        entry.problem = std::string(side) + ": no number";
    else if (!IsRenderableSide(entry.pixels))
        entry.problem = std::string(side) + ": 1\u2013" + std::to_string(LongestImageSide);
    return entry;
}
