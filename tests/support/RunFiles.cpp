/*
 * Makes fatal-file arguments comparable between runs by putting "#" for the run number, and builds
 * the expected form to compare with. The process id stays visible in both.
 */
#include "RunFiles.h"

#include <algorithm>
#include <dirent.h>
#include <regex>
#include <unistd.h>

namespace testing_support {

std::string WithRunNumberHidden(const std::string& argument)
{
    // "+GF.povrayfatal-812-3.txt" becomes "+GF.povrayfatal-812-#.txt".
    static const std::regex RunFile(R"(^(\+GF\..*-[0-9]+-)[0-9]+((\.[^.]*)?)$)");
    return std::regex_replace(argument, RunFile, "$1#$2");
}

std::vector<std::string> WithRunNumbersHidden(std::vector<std::string> arguments)
{
    for (std::string& argument : arguments)
        argument = WithRunNumberHidden(argument);
    return arguments;
}

std::string WithRunNumbersHiddenIn(const std::string& text)
{
    // Not anchored, unlike the pattern above: the name stops at a quote or white space, so a match
    // cannot run into the next argument.
    static const std::regex RunFile(R"((\+GF\.[^"\s]*-[0-9]+-)[0-9]+)");
    return std::regex_replace(text, RunFile, "$1#");
}

std::string RunsFatalArgument(pid_t process, const std::string& leaf)
{
    // A leading dot does not start an extension: ".fatal" for process 812 gives
    // "+GF..fatal-812-#".
    size_t dot = leaf.rfind('.');
    if (dot == 0 || dot == std::string::npos)
        dot = leaf.size();
    return "+GF." + leaf.substr(0, dot) + "-" + std::to_string(process) + "-#" + leaf.substr(dot);
}

std::string RunsFatalArgument(const std::string& leaf)
{
    return RunsFatalArgument(getpid(), leaf);
}

std::vector<std::string> EntriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    // A folder that cannot be opened looks the same as an empty one.
    if (listing == nullptr)
        return names;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

}
