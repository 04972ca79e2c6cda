#pragma once

#include <string>
#include <vector>

namespace kit {

// The program's command line, split between the display and the program.
// The display takes the window system's own option, "-platform NAME" (also
// spelt "--platform"), which names the platform the windows are drawn on;
// everything else, the program's name first, is the program's: the files to
// open and any other words. A "-platform" with nothing after it is the
// display's all the same, so that it never turns into a file to open.
struct LaunchArguments {
    std::vector<std::string> program;
    std::vector<std::string> display;
};

LaunchArguments SplitLaunchArguments(const std::vector<std::string>& commandLine);

// This process's command line as the kernel holds it, split. The program's
// main takes no arguments, and the application and the display still learn
// theirs.
LaunchArguments OwnLaunchArguments();

}
