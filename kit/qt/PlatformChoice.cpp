/*
 * Both answers depend on the arguments alone; nothing here reads the environment.
 */
#include "kit/qt/PlatformChoice.h"

namespace kit::qt {

namespace {

bool Given(const char* value)
{
    return value != nullptr && *value != '\0';
}

}

std::vector<std::string> PlatformArguments(const std::vector<std::string>& displayOptions, const char* chosenPlatform,
    const char* waylandDisplay, const char* x11Display)
{
    if (!displayOptions.empty() || Given(chosenPlatform))
        return displayOptions;
    if (Given(waylandDisplay) && Given(x11Display))
        return { "-platform", "xcb;wayland" };
    return {};
}

// Searching backwards from position 0 can match only at the start: "wayland-egl" gives false,
// "xcb" gives true.
bool PlatformPlacesWindows(const std::string& platformName)
{
    // Qt's Wayland platforms are "wayland", "wayland-egl" and the like.
    return platformName.rfind("wayland", 0) != 0;
}

}
