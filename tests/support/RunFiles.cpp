/*
 * Brings POV-Ray command lines into a form tests can compare. The numbers that vary in +GF
 * arguments become "#", and the builders of expected +GF arguments write the same "#", so a change
 * to the name pattern must be made in both. Path arguments are resolved separately, against the
 * working folder that heads each record.
 */
#include "RunFiles.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <regex>
#include <unistd.h>

namespace testing_support {

std::string WithRunNumberHidden(const std::string& argument)
{
    static const std::regex RunFile(R"(^(\+GF\..*?-[0-9]+-)[0-9]+((\.[^.]*)?)$)");
    static const std::regex PoolFile(R"(^(\+GF\..*?-[0-9]+-)[0-9]+-[0-9]+((\.[^.]*)?)$)");
    // The pool pattern goes first because RunFile matches pool names too:
    // "+GF.povrayfatal-12-3-4.txt" would become "-12-3-#.txt", with the run number 3 still
    // showing.
    if (std::regex_match(argument, PoolFile))
        return std::regex_replace(argument, PoolFile, "$1#-#$2");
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
    static const std::regex RunFile(R"((\+GF\.[^"\s]*?-[0-9]+-)[0-9]+(-[0-9]+)?)");
    return std::regex_replace(text, RunFile, "$1#");
}

std::string RunsFatalArgument(pid_t process, const std::string& leaf)
{
    size_t dot = leaf.rfind('.');
    // A leading dot starts a hidden name, not an extension, so the numbers then go at the very
    // end.
    if (dot == 0 || dot == std::string::npos)
        dot = leaf.size();
    return "+GF." + leaf.substr(0, dot) + "-" + std::to_string(process) + "-#" + leaf.substr(dot);
}

std::string RunsFatalArgument(const std::string& leaf)
{
    return RunsFatalArgument(getpid(), leaf);
}

std::string PoolProcessFatalArgument(const std::string& leaf)
{
    std::string run = RunsFatalArgument(getpid(), leaf);
    size_t mark = run.rfind('#');
    return run.insert(mark + 1, "-#");
}

namespace {

bool SeparatesOptions(unsigned char c)
{
    return c <= ' ' || c == 0x7F || c == '"' || c == '\'' || c == '#' || c == ';' || c == '=' || c == '['
        || c == ']';
}

std::string ReadAsPath(const std::string& value, const std::string& folder)
{
    const std::string unread = "<not read as one path: " + value + ">";
    std::string path = value;
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
        char quote = value.front();
        // A lone quote is both front and back, hence the size check. The next such quote must be
        // the last character, so "a"b" is refused.
        if (value.size() < 2 || value.back() != quote || value.find(quote, 1) != value.size() - 1)
            return unread;
        path = value.substr(1, value.size() - 2);
    } else {
        for (char c : value) {
            if (SeparatesOptions(static_cast<unsigned char>(c)))
                return unread;
        }
    }
    for (char c : path) {
        if (static_cast<unsigned char>(c) > 127)
            return unread;
    }
    // Absolute paths come back as written, without normalising; an empty value stays empty.
    if (path.empty() || path.front() == '/')
        return path;
    bool slash = path.back() == '/';
    std::string whole = (std::filesystem::path(folder) / path).lexically_normal().string();
    // Normalising "." in /w gives "/w/"; the slash goes, since the value had none, but the root
    // "/" stays.
    if (!slash && whole.size() > 1 && whole.back() == '/')
        whole.pop_back();
    return whole;
}

}

std::vector<std::string> AsPovRayReadsThem(std::vector<std::string> record)
{
    if (record.empty())
        return record;
    for (size_t i = 1; i < record.size(); ++i) {
        std::string& argument = record[i];
        if (argument.starts_with("+I") || argument.starts_with("+L") || argument.starts_with("+O"))
            argument = argument.substr(0, 2) + ReadAsPath(argument.substr(2), record[0]);
    }
    return record;
}

std::vector<std::string> EntriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives the same empty list as an empty one.
    DIR* listing = opendir(folder.c_str());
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
