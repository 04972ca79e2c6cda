#pragma once

#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

// Something that sends a message to a target when invoked: a control, a
// menu item, or any object of the program that reports to a looper. The
// invoker owns its message and sends a copy each time.
class BInvoker {
public:
    BInvoker();
    BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
    BInvoker(const BInvoker&) = delete;
    BInvoker& operator=(const BInvoker&) = delete;
    virtual ~BInvoker();

    // Takes ownership of message and frees the one it replaces.
    virtual status_t SetMessage(BMessage* message);
    BMessage* Message() const;
    uint32 Command() const;
    status_t SetCommand(uint32 command);

    // See kit::Messenger::Make for what the two arguments name. A target
    // that cannot be reached leaves the invoker without one.
    virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
    bool IsTargetLocal() const;
    BHandler* Target(BLooper** looper = nullptr) const;
    bool HasTarget() const { return m_hasTarget; }
    // Where the target is, for the kit's delivery of user actions.
    const kit::Messenger& Messenger() const { return m_target; }

    // Sends a copy of message, or of the invoker's own when null, from any
    // thread. B_BAD_PORT_ID when the target is gone, B_BAD_VALUE when there
    // is nothing to send.
    virtual status_t Invoke(BMessage* message = nullptr);

private:
    BMessage* m_message = nullptr;
    kit::Messenger m_target;
    bool m_hasTarget = false;
};
