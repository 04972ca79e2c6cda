#pragma once

#include "kit/support/Rect.h"

#include <vector>

// The smallest and largest width and height a window may have.
struct SizeLimits {
    float minWidth;
    float maxWidth;
    float minHeight;
    float maxHeight;
};

// Where a window stored from an earlier run opens: the stored frame itself
// when it is sound, that is within the size limits and placed so that the
// title bar above it can be reached on one of the screens (frames in screen
// coordinates). A damaged one is brought within the limits and, when its
// title bar would be out of reach, opens where it opens the first time:
// home from the top left corner of the screen it covers most (the first
// when it covers none), moved back as far as it must to fit there. Without
// any screen to go by, only the size is held to the limits.
BRect UsableFrame(BRect stored, const SizeLimits& limits, const std::vector<BRect>& screens, BPoint home);

// The frame a window that closes leaves to be stored for the next run: the
// one it has now. Where the window system alone places windows (placeable
// false) the window never learns where it is, and its frame holds its size
// alone: the position stored before is kept with it, so one session on such
// a desktop does not move the window of every later one to the corner.
BRect FrameToStore(BRect shown, BRect stored, bool placeable);
