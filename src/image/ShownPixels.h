#pragma once

#include "kit/support/SupportDefs.h"

#include <cmath>

// The conversions of stored samples into the bytes of the shown form
// (red, green, blue, alpha) that the readers share.

// A sample of bits bits (1 to 16) as a byte: the nearest of 0 to 255.
inline uint8 ShownSample(uint32 value, uint32 maximum)
{
    if (maximum == 0)
        return 0;
    if (value >= maximum)
        return 255;
    return static_cast<uint8>((uint64(value) * 255 + maximum / 2) / maximum);
}

// A linear light value of a high dynamic range file, as a screen shows it:
// clipped to 0..1 and put through the sRGB curve, as POV-Ray itself makes
// the bytes of its 8-bit files (PNG, Targa, ...) from the same values. So a
// scene's picture looks the same whichever type it was written in; what is
// brighter than white shows white.
inline uint8 ShownLinear(float value)
{
    if (!(value > 0.0f))  // NaN too
        return 0;
    if (value >= 1.0f)
        return 255;
    float encoded = value <= 0.0031308f ? 12.92f * value : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
    return static_cast<uint8>(std::lround(encoded * 255.0f));
}
