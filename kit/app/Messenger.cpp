#include "kit/app/Messenger.h"

#include "kit/app/Looper.h"
#include "kit/app/Message.h"

namespace kit {

status_t Messenger::Make(const BHandler* handler, const BLooper* looper, Messenger* messenger)
{
    *messenger = Messenger();
    if (handler == nullptr && looper == nullptr)
        return B_BAD_VALUE;
    if (handler != nullptr) {
        BLooper* owner = handler->Looper();
        if (owner == nullptr)
            return B_BAD_HANDLER;
        if (looper != nullptr && owner != looper)
            return B_MISMATCHED_VALUES;
        messenger->port = owner->Port();
        messenger->handler = const_cast<BHandler*>(handler);
        messenger->token = handler->Token();
        messenger->preferred = false;
        return B_OK;
    }
    messenger->port = looper->Port();
    messenger->handler = const_cast<BLooper*>(looper);
    messenger->preferred = true;
    return B_OK;
}

Messenger Messenger::ForPort(std::weak_ptr<LooperPort> port, int32 token)
{
    Messenger messenger;
    messenger.port = std::move(port);
    messenger.token = token;
    messenger.preferred = token < 0;
    return messenger;
}

status_t Messenger::Send(const BMessage& message) const
{
    std::shared_ptr<LooperPort> target = port.lock();
    if (!target)
        return B_BAD_PORT_ID;
    auto* copy = new BMessage(message);
    copy->targetToken = token;
    copy->toPreferred = preferred;
    return target->Post(copy);
}

bool Messenger::IsValid() const
{
    std::shared_ptr<LooperPort> target = port.lock();
    return target && !target->IsClosed();
}

bool Messenger::IsTargetLocal() const
{
    return !port.expired();
}

BLooper* Messenger::LockLooper() const
{
    std::shared_ptr<LooperPort> target = port.lock();
    // A looper frees itself only with its lock held and once it is marked
    // quitting, when the lock can no longer be had: holding it keeps the
    // looper alive.
    if (!target || !target->Lock())
        return nullptr;
    return target->looper;
}

BLooper* Messenger::Looper() const
{
    std::shared_ptr<LooperPort> target = port.lock();
    return target ? target->looper : nullptr;
}

}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
    status_t status = kit::Messenger::Make(handler, looper, &target);
    made = status == B_OK;
    if (result)
        *result = status;
}

bool BMessenger::IsValid() const
{
    return made && target.IsValid();
}

BLooper* BMessenger::LockTarget() const
{
    return made ? target.LockLooper() : nullptr;
}

status_t BMessenger::SendMessage(uint32 command) const
{
    BMessage message(command);
    return SendMessage(&message);
}

status_t BMessenger::SendMessage(BMessage* message) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    if (!made)
        return B_BAD_PORT_ID;
    return target.Send(*message);
}
