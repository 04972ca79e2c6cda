#include "povray/PovRayArea.h"

#include <climits>
#include <cmath>

namespace {

// POV-Ray's conversion of a double to int, kept within int's range.
int64 Whole(double value)
{
    if (!(value > INT_MIN))
        return INT_MIN;
    if (!(value < INT_MAX))
        return INT_MAX;
    return static_cast<int64>(std::trunc(value));
}

// NOTE: POV-Ray keeps these values in single precision, and a fraction
// falls short of the whole number it would be: +ER0.9 of 120 rows ends at
// row 107 (120 times 0.9f is 107.99999...), where 0.9 would end at 108.

// The first pixel (from 0) a start value names in a size.
int64 StartOf(double given, int32 size)
{
    float value = static_cast<float>(given);
    if (value >= 0.0f && value < 1.0f)
        return Whole(static_cast<double>(size) * value);
    return Whole(value) - 1;
}

// The last pixel (from 0) an end value names.
int64 EndOf(double given, int32 size)
{
    float value = static_cast<float>(given);
    if (value >= 0.0f && value <= 1.0f)
        return Whole(static_cast<double>(size) * value) - 1;
    return Whole(value - 1.0f);
}

int32 Counted(int64 pixel)
{
    int64 counted = pixel + 1;
    return static_cast<int32>(counted < INT_MIN ? INT_MIN : counted > INT_MAX ? INT_MAX : counted);
}

}

PovRayArea AreaOf(const PovRaySettings& settings, int32 width, int32 height)
{
    int64 left = StartOf(settings.startColumn.value_or(1.0), width);
    int64 top = StartOf(settings.startRow.value_or(1.0), height);
    int64 right = EndOf(settings.endColumn.value_or(width), width);
    int64 bottom = EndOf(settings.endRow.value_or(height), height);
    PovRayArea area;
    area.left = Counted(left);
    area.top = Counted(top);
    area.right = Counted(right);
    area.bottom = Counted(bottom);
    if (left < 0 || left >= width || top < 0 || top >= height)
        area.refusal = "Invalid start column or row";
    else if (right < 0 || right >= width || bottom < 0 || bottom >= height)
        area.refusal = "Invalid end column or row";
    return area;
}
