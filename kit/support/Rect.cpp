/*
 * Moves, insets, tests and combines rectangles by plain arithmetic on their four edges. The moving
 * methods change the rectangle and return it for chaining, while the Copy variants run the same
 * steps on a copy. Edges are not put back in order, so a result can be invalid, which IsValid()
 * tells.
 */
#include "kit/support/Rect.h"

#include <algorithm>

BRect& BRect::OffsetBy(float dx, float dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
}

BRect& BRect::OffsetTo(float x, float y)
{
    return OffsetBy(x - left, y - top);
}

BRect BRect::OffsetByCopy(float dx, float dy) const
{
    BRect copy = *this;
    return copy.OffsetBy(dx, dy);
}

BRect BRect::OffsetToCopy(float x, float y) const
{
    BRect copy = *this;
    return copy.OffsetTo(x, y);
}

BRect& BRect::InsetBy(float dx, float dy)
{
    // An inset of more than half the size crosses the edges: (0, 0, 10, 10) inset by 6 becomes (6,
    // 6, 4, 4), which is invalid.
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
}

bool BRect::Contains(BPoint point) const
{
    return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
}

bool BRect::Intersects(const BRect& other) const
{
    // The edges count as inside, so rectangles that share only an edge or a corner intersect.
    return IsValid() && other.IsValid() && left <= other.right && other.left <= right && top <= other.bottom
        && other.top <= bottom;
}

BRect BRect::operator&(const BRect& other) const
{
    // Rectangles that lie apart give an invalid result: (0, 0, 10, 10) and (20, 0, 30, 10) give
    // (20, 0, 10, 10).
    return { std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
        std::min(bottom, other.bottom) };
}

BRect BRect::operator|(const BRect& other) const
{
    return { std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
        std::max(bottom, other.bottom) };
}
