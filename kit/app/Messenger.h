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

    // Posts a copy of message.
    status_t Send(const BMessage& message) const;
    bool IsValid() const;
    bool IsTargetLocal() const;
    // The target as it was set; not safe to use once its looper has quit.
    BHandler* Handler() const { return handler; }
    BLooper* Looper() const;

private:
    std::weak_ptr<LooperPort> port;
    BHandler* handler = nullptr;
    int32 token = -1;
    bool preferred = true;
};

}
