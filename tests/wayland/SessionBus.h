#pragma once

#include "ChildProcess.h"

#include <string>

namespace wayland_testing {

// A D-Bus session bus of the test's own for the object's life, as a desktop
// session has one: the accessibility bus (AT-SPI) that programs and
// assistive tools meet on is started through it when first asked for.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Empty when the bus did not start.
    const std::string& Address() const { return m_address; }
    // "DBUS_SESSION_BUS_ADDRESS=...", for a program to use it.
    std::string Variable() const { return "DBUS_SESSION_BUS_ADDRESS=" + m_address; }

private:
    testing_support::ChildProcess m_daemon;
    std::string m_address;
};

}
