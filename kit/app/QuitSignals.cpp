/*
 * Blocks the quit signals, then collects them with sigwait on a listener thread that sends the
 * application a quit request for each one. The destructor wakes that thread with a signal of its
 * own, joins it and unblocks the signals.
 */
#include "kit/app/QuitSignals.h"

#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"

#include <atomic>
#include <csignal>
#include <pthread.h>

namespace kit {

namespace {

std::atomic<bool> stopping { false };

sigset_t QuitSet()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

}

QuitSignals::QuitSignals(Messenger application)
{
    // A closed terminal or pipe on the standard streams is not a reason to
    // die in the middle of a write.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t signals = QuitSet();
    // m_listening stays false here, so the destructor has no thread to join.
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0)
        return;
    stopping = false;
    m_listener = std::thread([application] {
        sigset_t wanted = QuitSet();
        for (;;) {
            int signal = 0;
            if (sigwait(&wanted, &signal) != 0)
                continue;
            if (stopping)
                return;
            application.Send(BMessage(B_QUIT_REQUESTED));
        }
    });
    m_listening = true;
}

QuitSignals::~QuitSignals()
{
    if (!m_listening)
        return;
    // Must be set before the SIGTERM, or the listener would take it for a real request and wait
    // again, leaving join stuck.
    stopping = true;
    pthread_kill(m_listener.native_handle(), SIGTERM);
    m_listener.join();
    sigset_t signals = QuitSet();
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

}
