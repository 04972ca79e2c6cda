/*
 * Answers questions about windows on a test's X server by running xwininfo, xprop, xdotool and
 * import there and parsing what they print. The window ids come from one listing of the mapped
 * windows, which the waits repeat on each look, sorting out pop-ups and comparing titles or ids.
 * Nothing is remembered between calls, so a window may vanish between being listed and being asked
 * about; the parsers then fall back to -1, false or empty values. Pictures are copied out of the
 * server once, and cutting and comparing them needs no server.
 */
#include "OnScreen.h"

#include "StandIn.h"
#include "TestFiles.h"
#include "XvfbServer.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

namespace e2e_testing {

namespace {

// The number after a label in xwininfo's report; -1 when it is missing.
int NumberAfter(const std::string& report, const std::string& label)
{
    size_t at = report.find(label);
    // atoi skips the blanks after the label and stops at the first character that is no digit, so
    // "Width: 640" gives 640.
    return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + label.size());
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

}

bool Geometry::Inside(const Geometry& outer) const
{
    // Shared edges count as inside: in an outer width of 100 from x 0, a window 20 wide fits at x
    // 80 but not at 81.
    return x >= outer.x && y >= outer.y && x + width <= outer.x + outer.width && y + height <= outer.y + outer.height;
}

Geometry GeometryOf(const XvfbServer& server, const std::string& window)
{
    std::string report = server.Run("xwininfo -id " + window + " 2>/dev/null");
    // When xwininfo reports no such window, all four values are -1.
    return { NumberAfter(report, "Absolute upper-left X:"), NumberAfter(report, "Absolute upper-left Y:"),
        NumberAfter(report, "Width:"), NumberAfter(report, "Height:") };
}

Geometry ScreenGeometry(const XvfbServer& server)
{
    std::string report = server.Run("xwininfo -root");
    return { 0, 0, NumberAfter(report, "Width:"), NumberAfter(report, "Height:") };
}

FrameExtents FrameExtentsOf(const XvfbServer& server, const std::string& window)
{
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5": left, right, top, bottom.
    std::string report = server.Run("xprop -id " + window + " _NET_FRAME_EXTENTS 2>/dev/null");
    FrameExtents extents;
    size_t at = report.find('=');
    // A window without the property yields no equals sign, and the extents keep their initial
    // values.
    if (at != std::string::npos)
        std::sscanf(report.c_str() + at + 1, "%d, %d, %d, %d", &extents.left, &extents.right, &extents.top,
            &extents.bottom);
    return extents;
}

std::string TitleOf(const XvfbServer& server, const std::string& window)
{
    // As hexadecimal bytes, so that no byte of the title is quoted away:
    // "_NET_WM_NAME 0x53, 0x63, ...".
    std::string report
        = server.Run("xprop -id " + window + " -notype -f _NET_WM_NAME 8x ' $0+' _NET_WM_NAME 2>/dev/null");
    std::string title;
    // strtol takes the 0x prefix in base 16 and stops at the comma, so "0x53, 0x63" becomes "Sc".
    for (size_t at = report.find("0x"); at != std::string::npos; at = report.find("0x", at + 2))
        title += static_cast<char>(std::strtol(report.c_str() + at, nullptr, 16));
    return title;
}

std::vector<std::string> MappedWindows(const XvfbServer& server)
{
    return Lines(server.Run("xdotool search --onlyvisible --classname '^scenecaster$' 2>/dev/null"));
}

bool IsPopUp(const XvfbServer& server, const std::string& window)
{
    // Override-redirect windows, such as menus and tooltips, bypass the window manager.
    return server.Run("xwininfo -id " + window + " 2>/dev/null").find("Override Redirect State: yes")
        != std::string::npos;
}

bool AnyPopUp(const XvfbServer& server)
{
    for (const std::string& window : MappedWindows(server)) {
        if (IsPopUp(server, window))
            return true;
    }
    return false;
}

std::string WaitForWindowTitled(const XvfbServer& server, const std::string& title)
{
    std::string found;
    testing_support::WaitUntil([&] {
        for (const std::string& window : MappedWindows(server)) {
            if (!IsPopUp(server, window) && TitleOf(server, window) == title) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::string WaitForWindowBesides(const XvfbServer& server, const std::vector<std::string>& known)
{
    std::string found;
    testing_support::WaitUntil([&] {
        for (const std::string& window : MappedWindows(server)) {
            // Pop-ups are passed over, so a menu or tooltip that appears meanwhile doesn't end the
            // wait.
            if (!IsPopUp(server, window) && std::find(known.begin(), known.end(), window) == known.end()) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

void WaitUntilUnmapped(const XvfbServer& server, const std::string& window)
{
    // A destroyed window is missing from the listing just as a hidden one is, so either ends the
    // wait.
    testing_support::WaitUntil([&] {
        for (const std::string& mapped : MappedWindows(server)) {
            if (mapped == window)
                return false;
        }
        return true;
    });
}

Picture Picture::Of(const XvfbServer& server, const std::string& window)
{
    testing_support::TemporaryFolder folder;
    std::string file = folder / "window.ppm";
    // Silent: import rings the bell as it grabs, and the program's own
    // beep is what tests listen for.
    server.Run("import -silent -window " + window + " -depth 8 '" + file + "' 2>/dev/null");
    std::string bytes = testing_support::ReadFile(file);
    // A binary PPM: "P6", width, height, the largest value (255), one blank,
    // then the pixels.
    Picture picture;
    int largest = 0;
    int consumed = 0;
    // %n is not counted in sscanf's result, hence 3. For "P6", "4 2" and "255" on a line each,
    // consumed is 10, the pixels start at byte 11 and take 4 * 2 * 3 = 24 bytes.
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &picture.width, &picture.height, &largest, &consumed) != 3
        || largest != 255)
        return {};
    size_t start = static_cast<size_t>(consumed) + 1;
    size_t size = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3;
    // A file cut short gives an empty picture instead of a read past its end.
    if (bytes.size() < start + size)
        return {};
    picture.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
        bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
    return picture;
}

Picture Picture::Region(int x, int y, int regionWidth, int regionHeight) const
{
    Picture part;
    // A region that reaches outside the picture is not clipped: the result has no pixels.
    if (x < 0 || y < 0 || x + regionWidth > width || y + regionHeight > height)
        return part;
    part.width = regionWidth;
    part.height = regionHeight;
    for (int row = y; row < y + regionHeight; ++row) {
        // Three bytes a pixel, rows without padding: in a picture 4 wide, x 1 in row 2 starts at
        // byte (2 * 4 + 1) * 3 = 27.
        auto first = pixels.begin() + (static_cast<std::ptrdiff_t>(row) * width + x) * 3;
        part.pixels.insert(part.pixels.end(), first, first + regionWidth * 3);
    }
    return part;
}

size_t Picture::Colours() const
{
    std::set<uint32_t> seen;
    for (size_t at = 0; at + 2 < pixels.size(); at += 3)
        seen.insert((uint32_t(pixels[at]) << 16) | (uint32_t(pixels[at + 1]) << 8) | pixels[at + 2]);
    return seen.size();
}

int Picture::LargestDifference(const Picture& other) const
{
    // One more than two bytes can differ by, so pictures of unequal size fail whatever tolerance
    // up to 255 a caller allows.
    if (width != other.width || height != other.height || pixels.size() != other.pixels.size())
        return 256;
    int largest = 0;
    // Compared channel by channel, not summed over a pixel: (10, 20, 30) against (12, 20, 25)
    // gives 5.
    for (size_t at = 0; at < pixels.size(); ++at)
        largest = std::max(largest, std::abs(int(pixels[at]) - int(other.pixels[at])));
    return largest;
}

}
