#pragma once

#include "kit/support/SupportDefs.h"

// What POV-Ray 3.7 (Debian 12's) holds in memory to render an image, as
// measured: its peak resident memory for a small scene, at sizes from 64x64
// to 6000x6000, with 1 to 15 render threads, with and without
// anti-aliasing. It keeps the whole image in memory, also when it renders
// only a band of it (+SR/+ER), at about 19.6 bytes a pixel with or without
// anti-aliasing, up to some 6 million pixels; above that it keeps part of
// the image on disk, and needs less. Each render thread adds from 1 MB
// (64x64) to some 60 MB (4000x4000). The figures below are those
// measurements rounded up, so the bytes are a little more than POV-Ray
// takes for the image; what a scene holds itself (meshes, textures,
// radiosity samples) comes on top and cannot be told from its size.
namespace PovRayNeeds {

inline constexpr uint64 BaseBytes = 32ull << 20;       // measured: 15 MB
inline constexpr uint64 PerThreadBytes = 10ull << 20;  // measured: up to 8.4 MB at 2500x2500
inline constexpr uint64 PerPixelBytes = 24;            // measured: 19.6, with or without anti-aliasing

// The bytes POV-Ray needs for an image of width x height pixels rendered
// with threads render threads (0 or less counts as 1); antiAliased is
// there for the figure it would change, though none was measured.
uint64 ImageBytes(int32 width, int32 height, int32 threads, bool antiAliased);

}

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
