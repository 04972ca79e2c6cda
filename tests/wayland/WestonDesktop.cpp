#include "WestonDesktop.h"

#include "BackgroundProgram.h"
#include "ShellCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <thread>

namespace wayland_testing {

namespace {

using Clock = std::chrono::steady_clock;

std::string LastLines(const std::string& text, size_t count)
{
    size_t at = text.size();
    while (count-- > 0 && at > 0)
        at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at);
}

}

WestonDesktop::WestonDesktop()
{
    if (!testing_support::OnPath("weston")) {
        m_problem = "weston is not installed (run: scripts/install-dependencies test)";
        return;
    }
    if (!testing_support::OnPath("Xwayland")) {
        m_problem = "Xwayland is not installed (run: scripts/install-dependencies test)";
        return;
    }
    m_log = m_runtime / "weston.log";
    // NOTE: a watchdog ends a hung test with _Exit, past every destructor:
    // weston is told to end with the test all the same.
    std::vector<std::string> arguments = { "setpriv", "--pdeathsig", "TERM", "--", "weston",
        "--backend=headless-backend.so", "--socket=" + m_socket,
        "--width=1024", "--height=768", "--use-pixman", "--debug", "--xwayland", "--no-config", "--log=" + m_log };
    m_weston = testing_support::StartInBackground(arguments, { "XDG_RUNTIME_DIR=" + m_runtime.Path() });
    if (m_weston <= 0) {
        m_problem = std::string("weston did not start: ") + std::strerror(errno);
        return;
    }
    if (!WaitUntilReady()) {
        std::string log = testing_support::Exists(m_log) ? testing_support::ReadFile(m_log) : "";
        m_problem += "; the end of weston's log:" + LastLines(log, 8);
    }
}

bool WestonDesktop::WaitUntilReady()
{
    // weston is up once its socket is there and its Xwayland listens, on a
    // display weston chose; Xwayland itself starts with its first client.
    // A loaded machine can take seconds for it.
    const std::string listening = "xserver listening on display ";
    auto deadline = Clock::now() + std::chrono::seconds(45);
    while (Clock::now() < deadline) {
        if (waitpid(m_weston, nullptr, WNOHANG) == m_weston) {
            m_weston = -1;
            m_problem = "weston ended as it started";
            return false;
        }
        std::string log = testing_support::Exists(m_log) ? testing_support::ReadFile(m_log) : "";
        size_t at = log.find(listening);
        if (at != std::string::npos && testing_support::Exists(m_runtime / m_socket)) {
            size_t start = at + listening.size();
            size_t end = log.find_first_of("\r\n", start);
            if (end != std::string::npos) {
                m_xDisplay = log.substr(start, end - start);
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_problem = "weston was not ready within 45 s";
    return false;
}

WestonDesktop::~WestonDesktop()
{
    // weston takes its Xwayland and its shell's clients down with it.
    testing_support::StopInBackground(m_weston, std::chrono::seconds(10));
}

bool WestonDesktop::Required()
{
    const char* required = std::getenv("SCENECASTER_REQUIRE_WAYLAND");
    return required != nullptr && *required != '\0' && std::strcmp(required, "0") != 0;
}

std::vector<std::string> WestonDesktop::Environment() const
{
    return { "XDG_RUNTIME_DIR=" + m_runtime.Path(), "WAYLAND_DISPLAY=" + m_socket, "DISPLAY=" + m_xDisplay };
}

std::string WestonDesktop::Run(const std::string& command) const
{
    // Exported, so that every command of a list sees them.
    std::string full = "export";
    for (const std::string& variable : Environment())
        full += " '" + variable + "'";
    full += "; " + command;
    return testing_support::OutputOf(full);
}

std::string WestonDesktop::WaitForXWindow(const std::string& namePattern, std::chrono::seconds limit) const
{
    auto deadline = Clock::now() + limit;
    do {
        std::string id = Run("xdotool search --name '" + namePattern + "' 2>/dev/null | head -1");
        if (!id.empty())
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return {};
}

bool WestonDesktop::Screenshot(const std::string& path) const
{
    // weston-screenshooter names its file itself, in its working folder.
    testing_support::TemporaryFolder shots;
    Run("cd '" + shots.Path() + "' && timeout 10 weston-screenshooter >/dev/null 2>&1");
    std::string found = Run("ls '" + shots.Path() + "' | head -1");
    if (found.empty())
        return false;
    return std::rename((shots / found).c_str(), path.c_str()) == 0
        || Run("cp '" + (shots / found) + "' '" + path + "' && echo copied") == "copied";
}

}
