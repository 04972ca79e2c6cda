/*
 * Estimates a render's bytes from a base, its threads and its pixels.
 */
#include "render/PovRayNeeds.h"

#include <algorithm>

namespace PovRayNeeds {

uint64 ImageBytes(int32 width, int32 height, int32 threads, bool /*antiAliased*/)
{
    // Widened before multiplying: 50000 x 50000 would overflow an int32.
    uint64 pixels = uint64(std::max(width, 1)) * uint64(std::max(height, 1));
    return BaseBytes + PerThreadBytes * uint64(std::max(threads, 1)) + PerPixelBytes * pixels;
}

}
