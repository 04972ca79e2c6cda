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
