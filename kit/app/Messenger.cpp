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

BLooper* Messenger::Looper() const
{
    std::shared_ptr<LooperPort> target = port.lock();
    return target ? target->looper : nullptr;
}

}
