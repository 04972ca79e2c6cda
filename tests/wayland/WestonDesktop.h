#pragma once

#include "TestFiles.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace wayland_testing {

// A Wayland desktop of the test's own: weston on its headless backend, with
// Xwayland for X programs, in a runtime folder (XDG_RUNTIME_DIR) of its own,
// for the object's life. It draws with pixman and lets its screen be
// captured, so a person can see afterwards what it showed. It has no seat:
// nothing can be typed or clicked into a native Wayland window, and an X
// window takes only events sent to it (xdotool --window); plain XTEST input
// makes its Xwayland abort.
class WestonDesktop {
public:
    WestonDesktop();
    ~WestonDesktop();
    WestonDesktop(const WestonDesktop&) = delete;
    WestonDesktop& operator=(const WestonDesktop&) = delete;

    bool Running() const { return m_problem.empty(); }
    // Why there is no desktop, for the test's skip or failure.
    const std::string& Problem() const { return m_problem; }

    // What a program needs to reach the desktop: XDG_RUNTIME_DIR,
    // WAYLAND_DISPLAY and DISPLAY (its Xwayland), as "NAME=value".
    std::vector<std::string> Environment() const;
    // ":N", Xwayland's display, which weston picks itself.
    const std::string& XDisplay() const { return m_xDisplay; }

    // Runs a shell command with the desktop's environment; its standard
    // output, trimmed of the last line end.
    std::string Run(const std::string& command) const;
    // The id of an X window whose title matches the extended regular
    // expression namePattern (no single quotes); empty when none is there
    // within limit.
    std::string WaitForXWindow(const std::string& namePattern,
        std::chrono::seconds limit = std::chrono::seconds(30)) const;
    // Saves what weston's screen shows, as PNG.
    bool Screenshot(const std::string& path) const;

    // Whether a missing desktop fails the tests instead of skipping them:
    // SCENECASTER_REQUIRE_WAYLAND is set, as scripts/test sets it, so that
    // no Wayland test is skipped there without a word.
    static bool Required();

private:
    bool WaitUntilReady();

    // In /tmp, not in $TMPDIR, which may be as deep as a user's folders: the
    // path of weston's socket, and of the accessibility bus's in it, must
    // fit the 107 bytes a socket's address holds.
    testing_support::TemporaryFolder m_runtime { "/tmp" };
    std::string m_socket = "wayland-test";
    std::string m_log;
    std::string m_xDisplay;
    std::string m_problem;
    pid_t m_weston = -1;
};

}

// Skips the test, saying why, when there is no Wayland desktop to run on;
// fails it instead where one is required.
#define REQUIRE_WAYLAND_DESKTOP(desktop)                                                  \
    do {                                                                                  \
        if (!(desktop).Running()) {                                                       \
            if (wayland_testing::WestonDesktop::Required())                               \
                FAIL() << "no Wayland desktop: " << (desktop).Problem();                  \
            GTEST_SKIP() << "no Wayland desktop: " << (desktop).Problem();                \
        }                                                                                 \
    } while (false)
