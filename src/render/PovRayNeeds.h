#pragma once

#include "kit/support/SupportDefs.h"

// What POV-Ray 3.7 needs for a render of width by height pixels, as
// measured of Debian's 3.7.0.10 on all 15 processors of a machine, with and
// without anti-aliasing (0.3), from 500 x 500 to 8000 x 8000 and 3000 x 12000
// pixels:
//
//  - its memory grows with the pixels it has rendered and not yet handed
//    on: at the end of a render of 64 million pixels 1.24 GB without
//    anti-aliasing and 1.18 GB with it, some 20 and 19 bytes a pixel, with
//    some 24 MB for POV-Ray itself. (On one thread it stays near 40 MB: the
//    more processors render, the more pixels wait.)
//  - the render state it keeps beside the image while it renders
//    (".pov-state") grows to 20.24 bytes a pixel, with or without
//    anti-aliasing: 1.30 GB for 64 million pixels, 727 MB for 36 million.
//
// These are estimates for a still, or for each frame of an animation, which
// renders one frame at a time.
uint64 PovRayMemoryBytes(int32 width, int32 height, bool antiAliased);
uint64 PovRayStateFileBytes(int32 width, int32 height, bool antiAliased);
