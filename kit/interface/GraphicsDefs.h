#pragma once

#include "kit/support/SupportDefs.h"

// A colour: red, green, blue and alpha, one byte each.
struct rgb_color {
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;

    constexpr bool operator==(const rgb_color& other) const
    {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
    constexpr bool operator!=(const rgb_color& other) const { return !(*this == other); }
};

constexpr rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
    return { red, green, blue, alpha };
}

// The pixel layouts of bitmaps. B_RGBA32 keeps each pixel as the bytes
// blue, green, red, alpha, as on the platform. B_RGBA32_BYTES, the kit's
// own, keeps them as the bytes red, green, blue, alpha, the order in which
// image files and their decoders give pixels, so that a picture decoded
// into rows becomes a bitmap without a pass over its pixels.
enum color_space {
    B_NO_COLOR_SPACE = 0,
    B_RGB32 = 0x0008,
    B_RGBA32 = 0x2008,
    B_RGBA32_BYTES = 0x2108,
};
