/*
 * Checks which platform arguments are given to Qt, and which platform names count as letting the
 * program place its windows. Both functions get all they need as parameters, so the tests neither
 * read nor change the real environment and need no display.
 */
#include "kit/qt/PlatformChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kit::qt::PlatformArguments;
using kit::qt::PlatformPlacesWindows;

using Arguments = std::vector<std::string>;

TEST(PlatformChoice, XwaylandIsPreferredOnlyWhenTheUserChoseNoPlatform)
{
    const Arguments none;
    // Qt tries the names in this order, so Wayland remains the fallback if xcb cannot start.
    const Arguments xwaylandFirst = { "-platform", "xcb;wayland" };
    struct Case {
        const char* what;
        Arguments options;
        const char* chosen;  // QT_QPA_PLATFORM
        const char* wayland; // WAYLAND_DISPLAY
        const char* x11;     // DISPLAY
        Arguments expected;
    };
    // A null pointer stands for an unset variable and "" for one set to nothing; the two must act
    // alike. The preference is added only if neither option nor variable names a platform and both
    // displays are present. In the other cases the options come back unchanged.
    const Case cases[] = {
        { "a Wayland desktop with Xwayland", none, nullptr, "wayland-0", ":0", xwaylandFirst },
        { "an empty variable chooses nothing", none, "", "wayland-0", ":0", xwaylandFirst },
        { "the user's variable", none, "wayland", "wayland-0", ":0", none },
        { "the user's option, as given", { "-platform", "wayland" }, nullptr, "wayland-0", ":0",
            { "-platform", "wayland" } },
        { "the option beats the variable, as in Qt", { "-platform", "wayland" }, "xcb", "wayland-0", ":0",
            { "-platform", "wayland" } },
        { "Wayland without an X server", none, nullptr, "wayland-0", nullptr, none },
        { "an empty DISPLAY", none, nullptr, "wayland-0", "", none },
        { "an X desktop", none, nullptr, nullptr, ":0", none },
        { "an X desktop with an empty WAYLAND_DISPLAY", none, nullptr, "", ":0", none },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformArguments(c.options, c.chosen, c.wayland, c.x11), c.expected) << c.what;
}

TEST(PlatformChoice, OnlyWaylandLeavesThePlacingOfWindowsToTheWindowSystem)
{
    EXPECT_TRUE(PlatformPlacesWindows("xcb"));
    EXPECT_TRUE(PlatformPlacesWindows("offscreen"));
    // The variant with a suffix must be recognised too, so comparing with the bare name would not
    // be enough.
    EXPECT_FALSE(PlatformPlacesWindows("wayland"));
    EXPECT_FALSE(PlatformPlacesWindows("wayland-egl"));
}
