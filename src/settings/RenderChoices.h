#pragma once

#include "kit/support/SupportDefs.h"

#include <optional>

class BNode;

// The render options the user chose last: POV-Ray's quality, the
// anti-aliasing threshold, whether POV-Ray shows its own display, and the
// image size, a preset or a custom one. The main window restores them at
// start and keeps them up to date; the settings store reads them from the
// settings file with the rest and writes them back at exit, each in an
// attribute of its own. An attribute that is missing or damaged (another
// length, a value out of range) gives the value of a first start: quality
// 9, anti-aliasing 0.3, no display, no size.
struct RenderChoices {
    static constexpr int32 DefaultQuality = 9;
    static constexpr float DefaultAntiAlias = 0.3f;

    struct Size {
        int32 width;
        int32 height;
    };

    int32 quality = DefaultQuality;      // "quality", LONG: 0 to 11
    float antiAlias = DefaultAntiAlias;  // "antialias", FLOT: the threshold, 0.0 for off, up to 11.0
    bool display = false;                // "display", LONG: 0 or 1
    // "rendersize", RAWT, 8 bytes: int32 width, then int32 height, both
    // positive; none until a size is chosen, and then written.
    std::optional<Size> renderSize;

    void Read(BNode& file);
    void Write(BNode& file) const;

    // Whether the values are ones the file gives back: the runner's ranges.
    static bool IsQuality(int32 quality);
    static bool IsAntiAlias(float threshold);
    static bool IsRenderSize(const Size& size);
};
