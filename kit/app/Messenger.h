#pragma once

// An address for messages: a looper, held weakly through its port, and one
// of its handlers (or its preferred handler). Sending to a looper that has
// quit fails with B_BAD_PORT_ID. Internal to the kit.

#include "kit/app/LooperPort.h"

class BHandler;
class BLooper;
class BMessage;

namespace kit {

class Messenger {
public:
    Messenger() = default;
    // handler alone: the handler in its looper (which must exist);
    // looper alone: its preferred handler; both: handler, which must
    // belong to looper.
    static status_t Make(const BHandler* handler, const BLooper* looper, Messenger* messenger);
    // An address by port and token (-1: the preferred handler), for the
    // display, which knows loopers only by their ports.
    static Messenger ForPort(std::weak_ptr<LooperPort> port, int32 token = -1);

    // Posts a copy of message.
    status_t Send(const BMessage& message) const;
    bool IsValid() const;
    bool IsTargetLocal() const;
    // The target as it was set; not safe to use once its looper has quit.
    BHandler* Handler() const { return m_handler; }
    BLooper* Looper() const;
    // The looper, locked, or null when it has quit. The caller unlocks it.
    BLooper* LockLooper() const;
    // The handler's token, or -1 for the looper's preferred handler.
    int32 Token() const { return m_preferred ? -1 : m_token; }
    // The target's port, held, or null once its looper has gone.
    std::shared_ptr<LooperPort> Port() const { return m_port.lock(); }

private:
    std::weak_ptr<LooperPort> m_port;
    BHandler* m_handler = nullptr;
    int32 m_token = -1;
    bool m_preferred = true;
};

}

// The platform's messenger: an address for messages to a looper and one of
// its handlers, safe to keep after the looper has quit.
class BMessenger {
public:
    BMessenger() = default;
    BMessenger(const BHandler* handler, const BLooper* looper = nullptr, status_t* result = nullptr);

    bool IsValid() const;
    // Locks the target's looper and gives it, or null once it has quit; a
    // looper is not freed while it is locked. The caller unlocks it.
    BLooper* LockTarget() const;
    status_t SendMessage(uint32 command) const;
    status_t SendMessage(BMessage* message) const;

    // Kit use.
    const kit::Messenger& Target() const { return m_target; }

private:
    kit::Messenger m_target;
    bool m_made = false;
};
