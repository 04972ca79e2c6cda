#include "DrivenProgram.h"

#include "BellListener.h"
#include "StandIn.h"
#include "TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sstream>
#include <thread>

using testing_support::XvfbServer;

namespace e2e_testing {

namespace {

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

int Field(const std::string& info, const std::string& label)
{
    size_t at = info.find(label);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
}

// The strip at the bottom of an alert that holds its button, with the
// margin below: what lies above it is the icon and the text.
constexpr int ButtonRowHeight = 45;

// The selection the program holds, read with the helper built beside the
// tests; empty when nobody holds one.
std::string PrimarySelection(const XvfbServer& server)
{
    return server.Run(testing_support::HelperPath("selection-reader") + " 2>/dev/null");
}

std::string Leaf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// A text as an extended regular expression that matches it alone, inside
// the shell's single quotes.
std::string Pattern(const std::string& text)
{
    std::string pattern;
    for (char c : text) {
        if (c == '\'')
            pattern += "'\\''";
        else if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr)
            pattern += std::string("\\") + c;
        else
            pattern += c;
    }
    return pattern;
}

}

WindowGeometry GeometryOf(const XvfbServer& server, const std::string& window)
{
    std::string info = server.Run("xwininfo -id " + window);
    return { Field(info, "Absolute upper-left X:"), Field(info, "Absolute upper-left Y:"), Field(info, "Width:"),
        Field(info, "Height:") };
}

DrivenProgram::DrivenProgram(const XvfbServer& onServer, const std::vector<std::string>& arguments,
    const std::vector<std::string>& launcher)
    : server(onServer)
    , process(
          [&] {
              std::vector<std::string> argv = launcher;
              argv.push_back(SCENECASTER_PROGRAM);
              argv.insert(argv.end(), arguments.begin(), arguments.end());
              return argv;
          }(),
          ProgramEnvironment(server))
    , titlePattern(arguments.empty() ? "^Scenecaster" : "^Scenecaster : " + Pattern(Leaf(arguments.front())) + "$")
{
}

const std::string& DrivenProgram::MainWindow()
{
    // Looked for until it is shown, with the scene it was opened with, or
    // until the program has ended; a window that never comes ends the wait
    // through the test's watchdog.
    std::string search = "xdotool search --onlyvisible --all --pid " + std::to_string(Pid()) + " --name '"
        + titlePattern + "' 2>/dev/null | head -1";
    testing_support::WaitUntil([&] {
        if (mainWindow.empty())
            mainWindow = server.Run(search);
        return !mainWindow.empty() || process.Wait(std::chrono::milliseconds(0)) >= 0;
    });
    return mainWindow;
}

void DrivenProgram::Activate(const std::string& window) const
{
    server.Run("xdotool windowactivate --sync " + window);
}

void DrivenProgram::Press(const std::string& window, const std::string& keys) const
{
    server.Run("xdotool windowactivate --sync " + window + " key " + keys);
}

void DrivenProgram::Type(const std::string& keys) const
{
    server.Run("xdotool key " + keys);
}

bool DrivenProgram::RenderUntilTheBeep()
{
    BellListener bells(server);
    if (!bells.Listening())
        return false;
    Press(MainWindow(), "Return");
    return bells.WaitForBells(1);
}

int DrivenProgram::Close(std::chrono::seconds limit)
{
    server.Run(testing_support::HelperPath("window-closer") + " " + MainWindow());
    return process.Wait(limit);
}

std::vector<std::string> DrivenProgram::OtherWindows() const
{
    std::vector<std::string> others;
    for (const std::string& window :
        Words(server.Run("xdotool search --onlyvisible --pid " + std::to_string(Pid()) + " 2>/dev/null"))) {
        if (window != mainWindow)
            others.push_back(window);
    }
    return others;
}

std::string DrivenProgram::WaitForAlert() const
{
    std::vector<std::string> others;
    testing_support::WaitUntil([&] {
        others = OtherWindows();
        return !others.empty();
    });
    return others.front();
}

void DrivenProgram::WaitUntilNoAlert() const
{
    testing_support::WaitUntil([&] { return OtherWindows().empty(); });
}

std::string DrivenProgram::AlertText(const std::string& alert) const
{
    // A click in the text gives it the focus; select-all there hands the
    // whole text to the X selection.
    server.Run(testing_support::HelperPath("selection-reader") + " --clear");
    WindowGeometry frame = GeometryOf(server, alert);
    int x = frame.x + frame.width / 2;
    int y = frame.y + (frame.height - ButtonRowHeight) / 2;
    server.Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 key ctrl+a");
    std::string selected;
    testing_support::WaitUntil([&] {
        selected = PrimarySelection(server);
        return !selected.empty();
    });
    return selected;
}

void DrivenProgram::AnswerAlert(const std::string& alert) const
{
    // The text may have the focus: Tab brings it back to the button.
    Press(alert, "Tab Return");
    testing_support::WaitUntil([&] {
        std::vector<std::string> others = OtherWindows();
        return std::find(others.begin(), others.end(), alert) == others.end();
    });
}

int DrivenProgram::OpenDescriptors() const
{
    return testing_support::CountEntries("/proc/" + std::to_string(Pid()) + "/fd");
}

int DrivenProgram::Threads() const
{
    return testing_support::CountEntries("/proc/" + std::to_string(Pid()) + "/task");
}

std::vector<pid_t> DrivenProgram::Children() const
{
    // Each thread lists the children it started.
    std::vector<pid_t> children;
    std::string tasks = "/proc/" + std::to_string(Pid()) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (directory == nullptr)
        return children;
    while (dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        for (const std::string& child :
            Words(testing_support::ReadFile(tasks + "/" + entry->d_name + "/children")))
            children.push_back(static_cast<pid_t>(std::atoi(child.c_str())));
    }
    closedir(directory);
    return children;
}

std::vector<pid_t> DrivenProgram::PovRaysRunning() const
{
    std::vector<pid_t> found;
    for (pid_t child : Children()) {
        // An ended child that is not yet reaped has no command line.
        std::string commandLine = testing_support::ReadFile("/proc/" + std::to_string(child) + "/cmdline");
        if (commandLine.substr(0, commandLine.find('\0')) == "/usr/bin/povray")
            found.push_back(child);
    }
    return found;
}

std::vector<std::string> InPrivateMounts(const std::string& mounts, const std::vector<std::string>& extras)
{
    // sh -c SCRIPT sh EXTRAS... PROGRAM ARGUMENTS...: the script mounts with
    // the extras, drops them and becomes the program.
    std::vector<std::string> launcher { "/usr/bin/unshare", "-Urm", "sh", "-c",
        mounts + " && shift " + std::to_string(extras.size()) + " && exec \"$@\"", "sh" };
    launcher.insert(launcher.end(), extras.begin(), extras.end());
    return launcher;
}

bool PrivateMountsAllowed()
{
    return std::system("unshare -Urm true 2>/dev/null") == 0;
}

bool HoldsWithin(const std::function<bool()>& condition, std::chrono::seconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::vector<std::string> ProgramEnvironment(const XvfbServer& server)
{
    // NOTE: a test's X server comes without a session bus. Without an
    // address the D-Bus library that Qt uses forks from one of the
    // program's threads to launch one, and under AddressSanitizer that
    // child can hang for good on a lock another thread held at the fork.
    // An address where no bus listens makes it give up at once instead.
    return { "DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", "PATH=/usr/bin:/bin",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus" };
}

}
