#include "ui/WindowPlacement.h"

#include <algorithm>

namespace {

// How much of the title bar, which the window manager puts above the
// window's top edge, must lie on a screen for the user to take hold of it:
// a strip this high, this wide.
constexpr float TitleBarHold = 10;
constexpr float TitleBarGrip = 40;
// Room left above a window that is moved, for the whole of its title bar.
constexpr float TitleBarRoom = 30;

bool TitleBarReachable(BRect frame, BRect screen)
{
    float shown = std::min(frame.right, screen.right) - std::max(frame.left, screen.left);
    return shown >= TitleBarGrip && frame.top >= screen.top + TitleBarHold && frame.top <= screen.bottom;
}

float CoveredArea(BRect frame, BRect screen)
{
    float width = std::min(frame.right, screen.right) - std::max(frame.left, screen.left);
    float height = std::min(frame.bottom, screen.bottom) - std::max(frame.top, screen.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// Where a side of the given length that would start at start starts to lie
// on [low, high], moved no further than that takes; at low when it is
// longer.
float Within(float start, float length, float low, float high)
{
    return std::clamp(start, low, std::max(low, high - length));
}

}

BRect UsableFrame(BRect stored, const SizeLimits& limits, const std::vector<BRect>& screens, BPoint home)
{
    float width = std::clamp(stored.Width(), limits.minWidth, std::max(limits.minWidth, limits.maxWidth));
    float height = std::clamp(stored.Height(), limits.minHeight, std::max(limits.minHeight, limits.maxHeight));
    BRect frame(stored.left, stored.top, stored.left + width, stored.top + height);
    if (screens.empty())
        return frame;
    for (const BRect& screen : screens) {
        if (TitleBarReachable(frame, screen))
            return frame;
    }
    BRect target = screens.front();
    float most = 0;
    for (const BRect& screen : screens) {
        if (float area = CoveredArea(frame, screen); area > most) {
            most = area;
            target = screen;
        }
    }
    float left = Within(target.left + home.x, width, target.left, target.right);
    float top = Within(target.top + home.y, height, target.top + TitleBarRoom, target.bottom);
    return BRect(left, top, left + width, top + height);
}

BRect FrameToStore(BRect shown, BRect stored, bool placeable)
{
    if (!placeable)
        shown.OffsetTo(stored.LeftTop());
    return shown;
}
