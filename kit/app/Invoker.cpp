#include "kit/app/Invoker.h"

#include "kit/app/Looper.h"
#include "kit/app/Message.h"

BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
    : message(message)
{
    SetTarget(handler, looper);
}

BInvoker::~BInvoker()
{
    delete message;
}

status_t BInvoker::SetMessage(BMessage* newMessage)
{
    if (newMessage == message)
        return B_OK;
    delete message;
    message = newMessage;
    return B_OK;
}

BMessage* BInvoker::Message() const
{
    return message;
}

uint32 BInvoker::Command() const
{
    return message ? message->what : 0;
}

status_t BInvoker::SetCommand(uint32 command)
{
    if (message == nullptr)
        message = new BMessage(command);
    else
        message->what = command;
    return B_OK;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
    status_t status = kit::Messenger::Make(handler, looper, &target);
    hasTarget = status == B_OK;
    return status;
}

bool BInvoker::IsTargetLocal() const
{
    return hasTarget && target.IsTargetLocal();
}

BHandler* BInvoker::Target(BLooper** looper) const
{
    if (looper)
        *looper = hasTarget ? target.Looper() : nullptr;
    return hasTarget ? target.Handler() : nullptr;
}

status_t BInvoker::Invoke(BMessage* override)
{
    BMessage* sent = override ? override : message;
    if (sent == nullptr)
        return B_BAD_VALUE;
    if (!hasTarget)
        return B_BAD_PORT_ID;
    return target.Send(*sent);
}
