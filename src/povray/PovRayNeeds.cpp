#include "povray/PovRayNeeds.h"

#include <algorithm>

namespace PovRayNeeds {

uint64 ImageBytes(int32 width, int32 height, int32 threads, bool /*antiAliased*/)
{
    uint64 pixels = uint64(std::max(width, 1)) * uint64(std::max(height, 1));
    return BaseBytes + PerThreadBytes * uint64(std::max(threads, 1)) + PerPixelBytes * pixels;
}

}

namespace {

// The measured figures (PovRayNeeds.h), in bytes.
constexpr uint64 MemoryOfItsOwn = 24ull * 1000 * 1000;
constexpr double MemoryPerPixel = 20.0;
constexpr double MemoryPerPixelAntiAliased = 19.0;
constexpr double StatePerPixel = 20.25;

double Pixels(int32 width, int32 height)
{
    return width > 0 && height > 0 ? static_cast<double>(width) * static_cast<double>(height) : 0.0;
}

}

uint64 PovRayMemoryBytes(int32 width, int32 height, bool antiAliased)
{
    double perPixel = antiAliased ? MemoryPerPixelAntiAliased : MemoryPerPixel;
    return MemoryOfItsOwn + static_cast<uint64>(Pixels(width, height) * perPixel);
}

uint64 PovRayStateFileBytes(int32 width, int32 height, bool)
{
    return static_cast<uint64>(Pixels(width, height) * StatePerPixel);
}
