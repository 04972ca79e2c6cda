#pragma once

#include "kit/support/SupportDefs.h"

#include <string>

// Whether a render fits the machine before it starts: the memory POV-Ray
// will grow to (PovRayNeeds.h) beside what the machine has free now, and
// the render state it writes beside the image beside the free room of the
// folder it writes into. A render that does not fit would make the machine
// swap until it stalls, or fill the disk; the user is asked first.
struct RenderRoom {
    uint64 memoryNeeded = 0;
    uint64 memoryFree = 0;  // 0: unknown
    uint64 diskNeeded = 0;
    int64 diskFree = -1;  // -1: unknown

    // The room of a render of width by height pixels with threads render
    // threads into folder.
    static RenderRoom For(int32 width, int32 height, int32 threads, const std::string& folder);

    // Unknown room counts as enough.
    bool Fits() const;
    // The question for a render that does not fit: both figures of each.
    std::string Question(int32 width, int32 height, const std::string& folder) const;

    // "19.7 GB", "730 MB", "12 kB": decimal units, as file managers show
    // sizes, with a point whatever the locale.
    static std::string Bytes(uint64 bytes);
};
