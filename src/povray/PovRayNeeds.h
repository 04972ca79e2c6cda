#pragma once

#include "kit/support/SupportDefs.h"

// What POV-Ray 3.7 (Debian 12's 3.7.0.10) needs to render an image of
// width by height pixels, as measured: its peak resident memory with 1 to 15
// render threads, with and without anti-aliasing (which changes nothing
// that counts), for Debian's camera2.pov from 80x60 to 8000x6000, a small
// scene from 64x64 to 6000x6000, and a large one of 8000x8000:
//
//  - POV-Ray itself takes some 15 MB.
//  - It keeps the image in memory at some 19.6 bytes a pixel up to some 7
//    million pixels (6.75 million were kept, 7.68 million were not); above
//    that it keeps the image in a file, and holds only the pixels its
//    threads have rendered and not yet handed on, which with one thread are
//    next to none (17 MB for 48 million pixels) and with many nearly all
//    (763 MB for 48 million on 15 threads, 1.24 GB for 64 million).
//  - Each render thread adds 1 to 3.5 MB for camera2.pov and up to 8.4 MB
//    for the small scene at 2500x2500, growing with the pixels in memory:
//    the more threads render, the more pixels wait.
//
// The figures below are those measurements rounded up, so the bytes are
// more than POV-Ray took for any of them; what a scene holds itself
// (meshes, textures, radiosity samples) comes on top and cannot be told
// from its size. They are for a still, or for each frame of an animation,
// which POV-Ray renders one frame at a time.
namespace PovRayNeeds {

inline constexpr uint64 BaseBytes = 16ull << 20;
inline constexpr uint64 PerPixelBytes = 24;
inline constexpr uint64 PerThreadBytes = 3ull << 19;  // 1.5 MiB
// And each thread's share of the pixels in memory: 1.5 bytes a pixel, of at
// most the pixels POV-Ray keeps in memory.
inline constexpr uint64 PerThreadPixelHalves = 3;
inline constexpr uint64 MostPixelsInMemory = 7'680'000;

// The memory POV-Ray grows to for an image of width x height pixels
// rendered with threads threads (0 or less counts as 1).
uint64 MemoryBytes(int32 width, int32 height, int32 threads);

// The render state POV-Ray keeps beside the image while it renders
// (".pov-state"): 20.24 bytes a pixel, with or without anti-aliasing, as
// measured (1.30 GB for 64 million pixels, 727 MB for 36 million), counted
// as 20.25.
uint64 StateFileBytes(int32 width, int32 height);

}
