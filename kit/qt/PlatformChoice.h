#pragma once

#include <string>
#include <vector>

namespace kit::qt {

// The platform options the display's QApplication is made with, after the
// program's name, from the display's own launch options and the
// environment's QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY (null or empty
// when unset).
//
// The user's choice stands: a "-platform NAME" given to the program goes to
// Qt as it is, and QT_QPA_PLATFORM is Qt's to read. Without one, on a
// Wayland desktop that also offers an X server (Xwayland), the windows go to
// the X server first: Qt's own Wayland platform cannot place a window, so a
// window there neither opens where it was left nor says where it is. Wayland
// stays next in the list, for an X server that does not answer.
//
// NOTE: an argument, not QT_QPA_PLATFORM set in the environment: other
// threads already run when the display starts, and every program started
// later (POV-Ray, the user's editor) would inherit the variable.
std::vector<std::string> PlatformArguments(const std::vector<std::string>& displayOptions, const char* chosenPlatform,
    const char* waylandDisplay, const char* x11Display);

// Whether windows on the platform of that name go where the program puts
// them and report where they went.
bool PlatformPlacesWindows(const std::string& platformName);

}
