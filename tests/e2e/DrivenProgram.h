#pragma once

#include "ChildProcess.h"
#include "XvfbServer.h"

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e_testing {

// Where a window stands on the screen and its size, as xwininfo gives
// them (xdotool's geometry is off by the frame under openbox).
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
WindowGeometry GeometryOf(const testing_support::XvfbServer& server, const std::string& window);

// build/scenecaster started in a test's X server and driven as a person
// drives it: keys and mouse through the X server's own input (xdotool), its
// windows found by its process id. What it does is watched from outside:
// its windows, its child processes, /proc/<pid>.
class DrivenProgram {
public:
    // arguments: what the program is opened with. launcher: a command the
    // program is run under, ending where the program's path goes.
    DrivenProgram(const testing_support::XvfbServer& server, const std::vector<std::string>& arguments,
        const std::vector<std::string>& launcher = {});

    testing_support::ChildProcess& Process() { return process; }
    pid_t Pid() const { return process.Pid(); }

    // The main window's id, once it is shown and, when the program was
    // opened with a scene, titled with it: until then Enter would find no
    // scene to render. Empty when the program ended without showing it.
    const std::string& MainWindow();
    // Brings the window to the front with the input focus.
    void Activate(const std::string& window) const;
    // Activates the window and types the keys (xdotool key names) into it.
    void Press(const std::string& window, const std::string& keys) const;
    // Types into whatever window has the focus.
    void Type(const std::string& keys) const;
    // Enter in the main window, and the beep that says the window has taken
    // the render's end, its image written or its alert on the way; false
    // when no beep came within a minute.
    bool RenderUntilTheBeep();
    // Closes the main window as its title bar's close button does, through
    // the window manager; the exit status, or -1 when the program is still
    // running after limit. (A typed Alt+F4 goes to whichever window has the
    // focus, and a second copy's window may take it while it is shown.)
    int Close(std::chrono::seconds limit = std::chrono::seconds(30));

    // The visible windows of the program besides the main window.
    std::vector<std::string> OtherWindows() const;
    // Waits until an alert is shown and gives its id.
    std::string WaitForAlert() const;
    void WaitUntilNoAlert() const;
    // The whole text of the alert, selected as a person would (a click in
    // it, Ctrl+A) and read back from the X selection.
    std::string AlertText(const std::string& alert) const;
    // Presses the alert's "Ok" with the keyboard and waits until it is gone.
    void AnswerAlert(const std::string& alert) const;

    // Counted from outside: /proc/<pid>/fd, /proc/<pid>/task.
    int OpenDescriptors() const;
    int Threads() const;
    // Every child process, also one that has ended and not been reaped.
    std::vector<pid_t> Children() const;
    // The children that are POV-Ray, running.
    std::vector<pid_t> PovRaysRunning() const;

private:
    const testing_support::XvfbServer& server;
    testing_support::ChildProcess process;
    std::string titlePattern;
    std::string mainWindow;
};

// The arguments of a program run in a private user and mount namespace in
// which the shell commands of mounts ran first (as root of the namespace,
// changing nothing outside). Their arguments are "$1" and on: extras.
std::vector<std::string> InPrivateMounts(const std::string& mounts, const std::vector<std::string>& extras = {});
// Whether this machine lets an unprivileged process make such namespaces.
bool PrivateMountsAllowed();

// Looks until the condition holds; false once limit has passed. For waits
// whose failure should be reported with what was found rather than end the
// run through the watchdog.
bool HoldsWithin(const std::function<bool()>& condition, std::chrono::seconds limit);

// How often part stands in text, without overlaps.
size_t Occurrences(const std::string& text, const std::string& part);

// The environment the program runs in: the test's X server, Qt's X11
// platform, a search path of the system's own folders, and no session bus.
std::vector<std::string> ProgramEnvironment(const testing_support::XvfbServer& server);

}
