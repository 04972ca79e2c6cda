#include "SessionBus.h"

#include <csignal>

namespace wayland_testing {

SessionBus::SessionBus()
    : m_daemon({ "/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address" })
{
    if (!m_daemon.WaitForOutput("\n", std::chrono::seconds(30)))
        return;
    std::string output = m_daemon.Output();
    m_address = output.substr(0, output.find('\n'));
}

SessionBus::~SessionBus()
{
    // The accessibility bus it started ends when this one does.
    m_daemon.Signal(SIGTERM);
    m_daemon.Wait(std::chrono::seconds(10));
}

}
