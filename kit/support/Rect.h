#pragma once

#include "kit/support/Point.h"

// A rectangle given by its edges: (left, top, right, bottom). Its width is
// right - left and its height bottom - top; as on the platform, a rectangle
// covers the pixels from left to right inclusive, so it is Width() + 1
// pixels wide on screen. A rectangle whose right is less than its left is
// invalid (the empty rectangle is (0, 0, -1, -1)).
class BRect {
public:
    constexpr BRect()
        : left(0)
        , top(0)
        , right(-1)
        , bottom(-1)
    {
    }
    constexpr BRect(float leftEdge, float topEdge, float rightEdge, float bottomEdge)
        : left(leftEdge)
        , top(topEdge)
        , right(rightEdge)
        , bottom(bottomEdge)
    {
    }
    constexpr BRect(BPoint leftTop, BPoint rightBottom)
        : left(leftTop.x)
        , top(leftTop.y)
        , right(rightBottom.x)
        , bottom(rightBottom.y)
    {
    }

    void Set(float newLeft, float newTop, float newRight, float newBottom)
    {
        left = newLeft;
        top = newTop;
        right = newRight;
        bottom = newBottom;
    }

    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }
    constexpr bool IsValid() const { return left <= right && top <= bottom; }
    constexpr BPoint LeftTop() const { return { left, top }; }
    constexpr BPoint RightBottom() const { return { right, bottom }; }

    // Moves the rectangle; its size stays.
    BRect& OffsetBy(float dx, float dy);
    BRect& OffsetTo(float x, float y);
    BRect& OffsetTo(BPoint leftTop) { return OffsetTo(leftTop.x, leftTop.y); }
    BRect OffsetByCopy(float dx, float dy) const;
    BRect OffsetToCopy(float x, float y) const;
    // Moves every edge inwards (outwards for negative values).
    BRect& InsetBy(float dx, float dy);
    BRect& InsetBySelf(float dx, float dy) { return InsetBy(dx, dy); }

    bool Contains(BPoint point) const;
    bool Intersects(const BRect& other) const;
    BRect operator&(const BRect& other) const;  // intersection
    BRect operator|(const BRect& other) const;  // union

    constexpr bool operator==(const BRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    constexpr bool operator!=(const BRect& other) const { return !(*this == other); }

    float left;
    float top;
    float right;
    float bottom;
};
