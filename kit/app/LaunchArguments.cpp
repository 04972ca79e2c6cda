/*
 * Reads the process's command line from /proc and sorts it into the display's option and the
 * program's own words. If the file cannot be opened, both lists come out empty.
 */
#include "kit/app/LaunchArguments.h"

#include "kit/kernel/System.h"

#include <fcntl.h>

namespace kit {

namespace {

bool NamesThePlatform(const std::string& argument)
{
    return argument == "-platform" || argument == "--platform";
}

std::vector<std::string> CommandLine()
{
    std::vector<std::string> arguments;
    auto opened = sys::open("/proc/self/cmdline", O_RDONLY);
    if (!opened.Ok())
        return arguments;
    std::string bytes;
    char chunk[4096];
    for (;;) {
        auto count = sys::read(opened.value, chunk, sizeof chunk);
        if (!count.Ok() || count.value == 0)
            break;
        bytes.append(chunk, static_cast<size_t>(count.value));
    }
    sys::close(opened.value);
    // Each argument ends in a NUL: "app\0\0-x\0" gives "app", "" and "-x", so empty arguments keep
    // their place.
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        arguments.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

}

LaunchArguments SplitLaunchArguments(const std::vector<std::string>& commandLine)
{
    LaunchArguments split;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        // Index 0 is exempt, so the program's name stays first in program. "app -platform NAME
        // a.txt" splits into display { -platform, NAME } and program { app, a.txt }.
        if (i > 0 && NamesThePlatform(commandLine[i])) {
            split.display.push_back(commandLine[i]);
            if (i + 1 < commandLine.size())
                split.display.push_back(commandLine[++i]);
        } else {
            split.program.push_back(commandLine[i]);
        }
    }
    return split;
}

LaunchArguments OwnLaunchArguments()
{
    return SplitLaunchArguments(CommandLine());
}

}
