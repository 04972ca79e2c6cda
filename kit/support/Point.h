/*
 * Adds, subtracts and compares pairs of coordinates one component at a time; a point made without
 * arguments is the origin.
 */
#pragma once

// A point in a plane of float coordinates, y growing downwards.
class BPoint {
public:
    constexpr BPoint() = default;
    constexpr BPoint(float atX, float atY)
        : x(atX)
        , y(atY)
    {
    }

    void Set(float newX, float newY)
    {
        x = newX;
        y = newY;
    }

    constexpr BPoint operator+(const BPoint& other) const { return { x + other.x, y + other.y }; }
    constexpr BPoint operator-(const BPoint& other) const { return { x - other.x, y - other.y }; }
    BPoint& operator+=(const BPoint& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    // Exact comparison with no tolerance: points that differ by a rounding error are unequal, and
    // a NaN coordinate makes a point unequal even to itself.
    constexpr bool operator==(const BPoint& other) const { return x == other.x && y == other.y; }
    constexpr bool operator!=(const BPoint& other) const { return !(*this == other); }

    float x = 0;
    float y = 0;
};
