#pragma once

// What a person sees on the X server, read with the X tools a desktop has:
// where a window is, what its title says, which windows are up, and what is
// drawn where.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {
class XvfbServer;
}

namespace e2e_testing {

using testing_support::XvfbServer;

// A window's content area in screen coordinates (without the frame the
// window manager draws around it).
struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Geometry&) const = default;
    bool Inside(const Geometry& outer) const;
};

// What the window manager's frame adds on each side.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

Geometry GeometryOf(const XvfbServer& server, const std::string& window);
Geometry ScreenGeometry(const XvfbServer& server);
FrameExtents FrameExtentsOf(const XvfbServer& server, const std::string& window);
// The title as the window manager shows it: the window's UTF-8 name,
// byte for byte, line ends and all.
std::string TitleOf(const XvfbServer& server, const std::string& window);

// The windows of the program that are mapped: its windows and, while one
// is open, the pop-up of a menu (a window of its own, not managed).
std::vector<std::string> MappedWindows(const XvfbServer& server);
bool IsPopUp(const XvfbServer& server, const std::string& window);
bool AnyPopUp(const XvfbServer& server);

// Waits until a mapped window of the program has exactly that title; its
// id. The test's watchdog ends a wait that never ends.
std::string WaitForWindowTitled(const XvfbServer& server, const std::string& title);
// Waits until a window of the program is mapped that is none of those
// known: a window without a title of its own (an alert) is found so.
std::string WaitForWindowBesides(const XvfbServer& server, const std::vector<std::string>& known);
// Waits until the window is no longer mapped.
void WaitUntilUnmapped(const XvfbServer& server, const std::string& window);

// The pixels of a window as drawn on the screen.
class Picture {
public:
    static Picture Of(const XvfbServer& server, const std::string& window);

    int Width() const { return width; }
    int Height() const { return height; }
    bool Empty() const { return pixels.empty(); }
    // A part of it, in its own coordinates.
    Picture Region(int x, int y, int regionWidth, int regionHeight) const;
    // How many different colours it shows: a window that drew nothing
    // shows one.
    size_t Colours() const;
    // The largest difference of any colour of any pixel from the other's;
    // 256 for pictures of different sizes.
    int LargestDifference(const Picture& other) const;

    bool operator==(const Picture&) const = default;

private:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGB, row by row
};

}
