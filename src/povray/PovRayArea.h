#pragma once

#include "povray/PovRaySettings.h"

// The part of an image POV-Ray 3.7 renders, from Start_Row, End_Row,
// Start_Column and End_Column as it reads them: a value from 0 up to (not
// including) 1 for a start, or up to and including 1 for an end, is a
// fraction of the height or width, of a value kept in single precision as
// POV-Ray keeps it; any other is a row or column counted from 1. So +SR0.5 starts half way down and +ER1 ends at the bottom, as
// the whole height does. The image file is always the whole width and
// height; the rows outside the part stay empty.
struct PovRayArea {
    // Counted from 1, both ends included.
    int32 top = 1;
    int32 bottom = 1;
    int32 left = 1;
    int32 right = 1;
    // Empty when POV-Ray refuses the part, in its own words: "Invalid start
    // column or row" or "Invalid end column or row".
    const char* refusal = nullptr;

    // A start past the end renders nothing, and POV-Ray calls that a
    // success.
    bool Empty() const { return top > bottom || left > right; }
    bool Whole(int32 width, int32 height) const
    {
        return top == 1 && left == 1 && bottom == height && right == width;
    }
};

// The part of an image width by height pixels the settings render.
PovRayArea AreaOf(const PovRaySettings& settings, int32 width, int32 height);
