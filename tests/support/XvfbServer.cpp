#include "XvfbServer.h"

#include "BackgroundProgram.h"
#include "ShellCommand.h"
#include "TestFiles.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testing_support {

XvfbServer::XvfbServer(bool withWindowManager, int width, int height)
{
    // Without a session bus, the D-Bus library Qt uses would fork, from a
    // process full of threads, to launch one; under AddressSanitizer the
    // child can hang on a lock another thread held. An address where no bus
    // listens keeps every program of the test from trying. A bus of a real
    // session, where the tests run in one, is left alone.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 0);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    // Xvfb picks a free display itself and writes its number to the pipe.
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server = StartInBackground(
        { "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset" }, {},
        fds[1]);
    close(fds[1]);
    std::string number;
    char c;
    while (server > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        StopInBackground(server);
        server = -1;
        return;
    }
    display = std::atoi(number.c_str());
    if (withWindowManager && !StartWindowManager()) {
        // Windows mapped now might never be shown: better no server than a
        // test that waits for them forever.
        StopInBackground(windowManager);
        StopInBackground(server);
        windowManager = server = -1;
        display = -1;
    }
}

bool XvfbServer::StartWindowManager()
{
    windowManager = StartInBackground({ "openbox", "--sm-disable" }, { "DISPLAY=" + Display() });
    if (windowManager <= 0)
        return false;
    // A loaded machine (CI's two cores running X tests side by side) can
    // take seconds for each step, so the steps share one generous deadline.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
    // The manager has claimed the screen once it names itself on the root.
    while (Run("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") == std::string::npos) {
        if (late())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // NOTE: the first key that xdotool presses comes from the server's
    // XTEST keyboard, and the server then hands that keyboard's map to
    // every client. openbox answers by dropping and taking again each of
    // its shortcuts, and a shortcut pressed meanwhile (a test's first
    // Alt+F4) goes to the window with the focus, which ignores it. So a key
    // that means nothing is pressed here, before the probe window below:
    // openbox has reloaded its shortcuts by the time it manages the probe.
    Run("xdotool key shift 2>/dev/null");
    // NOTE: openbox claims the screen before it is done starting, and a
    // window mapped in between may never be managed nor shown. It is ready
    // once it has taken a window of its own in hand: a probe window, made
    // again until one is.
    while (!late()) {
        pid_t probe = StartInBackground({ "xmessage", "-name", "wm-probe", "-geometry", "+0+0", "probe" },
            { "DISPLAY=" + Display() });
        bool managed = false;
        for (int i = 0; i < 50 && !managed && !late(); ++i) {
            std::string id = Run("xdotool search --classname '^wm-probe$' 2>/dev/null | head -1");
            managed = !id.empty() && Run("xprop -id " + id + " WM_STATE 2>/dev/null").find("Normal") != std::string::npos;
            if (!managed)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        StopInBackground(probe);
        if (managed)
            return true;
    }
    return false;
}

std::string XvfbServer::WaitForVisibleWindow(const std::string& namePattern, std::chrono::seconds limit) const
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        std::string id = Run("xdotool search --onlyvisible --name '" + namePattern + "' 2>/dev/null | head -1");
        if (!id.empty())
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

XvfbServer::~XvfbServer()
{
    StopInBackground(windowManager);
    StopInBackground(server);
}

std::string XvfbServer::Display() const
{
    return ":" + std::to_string(display);
}

std::string XvfbServer::Run(const std::string& command) const
{
    return testing_support::OutputOf("DISPLAY=" + Display() + " " + command);
}

bool XvfbServer::Screenshot(const std::string& path, const std::string& window) const
{
    // Silent: import rings the bell as it grabs, and the program's own
    // beep is what tests listen for.
    Run("import -silent -window " + window + " '" + path + "' 2>/dev/null");
    int width = 0, height = 0;
    return PngSize(path, &width, &height);
}

bool PngSize(const std::string& path, int* width, int* height)
{
    std::string bytes = ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return false;
    auto big = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16)
            | (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    *width = static_cast<int>(big(16));
    *height = static_cast<int>(big(20));
    return true;
}

std::string ArtifactFolder()
{
    std::string tests = HelperPath("");
    std::string folder = tests.substr(0, tests.rfind("/tests/")) + "/test-artifacts";
    mkdir(folder.c_str(), 0755);
    return folder;
}

}
