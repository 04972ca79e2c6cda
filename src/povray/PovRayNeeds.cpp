/*
 * Estimates in whole bytes the memory and the state file of a render, both from one pixel count,
 * which is 0 when a side is not positive.
 */
#include "povray/PovRayNeeds.h"

#include <algorithm>

namespace PovRayNeeds {

namespace {

uint64 Pixels(int32 width, int32 height)
{
    // Widened before multiplying, since 60000 by 60000 overflows an int32.
    return width > 0 && height > 0 ? uint64(width) * uint64(height) : 0;
}

}

uint64 MemoryBytes(int32 width, int32 height, int32 threads)
{
    uint64 pixels = Pixels(width, height);
    uint64 eachThread = PerThreadBytes + std::min(pixels, MostPixelsInMemory) * PerThreadPixelHalves / 2;
    return BaseBytes + PerPixelBytes * pixels + eachThread * uint64(std::max(threads, 1));
}

uint64 StateFileBytes(int32 width, int32 height)
{
    // 20.24 bytes a pixel, rounded up to a quarter.
    return Pixels(width, height) * 81 / 4;
}

}
