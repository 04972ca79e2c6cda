#pragma once

// Turns the signals by which a desktop session or a terminal asks a program
// to end (SIGTERM, SIGINT, SIGHUP) into a quit request to the application,
// so the program ends the way its user closing it would: windows asked,
// settings saved. The signals wait, blocked, for one thread that does
// nothing else; no handler runs inside a thread that might hold a lock.
// Internal to the kit.

#include "kit/app/Messenger.h"

#include <thread>

namespace kit {

class QuitSignals {
public:
    // Must be made before any other thread of the process, so that every
    // thread inherits the blocked signals. The requests go to application.
    explicit QuitSignals(Messenger application);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    std::thread m_listener;
    bool m_listening = false;
};

}
