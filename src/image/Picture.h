#pragma once

#include "kit/support/SupportDefs.h"

#include <vector>

// A picture of an image file, to be shown: its rows top first, each
// width pixels of red, green, blue and alpha bytes, and the size of the
// image it shows.
struct Picture {
    int32 width = 0;
    int32 height = 0;
    std::vector<uint8> rgba;
    int32 imageWidth = 0;
    int32 imageHeight = 0;
};
