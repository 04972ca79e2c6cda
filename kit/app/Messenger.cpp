/*
 * Resolves a handler or looper to a weakly held port plus a token, and sends by posting a copy of
 * the message marked with that target. Each use locks the weak pointer first, so a port that has
 * gone shows up as an error or null. BMessenger wraps this address and remembers whether it could
 * be made.
 */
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
        // Compared before any field is set, so a mismatch leaves the messenger in its empty state.
        if (looper != nullptr && owner != looper)
            return B_MISMATCHED_VALUES;
        messenger->m_port = owner->Port();
        messenger->m_handler = const_cast<BHandler*>(handler);
        messenger->m_token = handler->Token();
        messenger->m_preferred = false;
        return B_OK;
    }
    messenger->m_port = looper->Port();
    messenger->m_handler = const_cast<BLooper*>(looper);
    // m_token keeps its default of -1 here, as the preferred flag decides the target.
    messenger->m_preferred = true;
    return B_OK;
}

Messenger Messenger::ForPort(std::weak_ptr<LooperPort> port, int32 token)
{
    Messenger messenger;
    messenger.m_port = std::move(port);
    messenger.m_token = token;
    // Token 5 addresses that handler; -1 or any other negative token means the preferred one.
    messenger.m_preferred = token < 0;
    return messenger;
}

status_t Messenger::Send(const BMessage& message) const
{
    std::shared_ptr<LooperPort> target = m_port.lock();
    if (!target)
        return B_BAD_PORT_ID;
    auto* copy = new BMessage(message);
    // Set after copying, because the copy constructor leaves the target at its defaults.
    copy->m_targetToken = m_token;
    copy->m_toPreferred = m_preferred;
    return target->Post(copy);
}

bool Messenger::IsValid() const
{
    std::shared_ptr<LooperPort> target = m_port.lock();
    return target && !target->IsClosed();
}

bool Messenger::IsTargetLocal() const
{
    // True while the port object exists, even if it is closed; IsValid also checks for that.
    return !m_port.expired();
}

BLooper* Messenger::LockLooper() const
{
    std::shared_ptr<LooperPort> target = m_port.lock();
    // A looper frees itself only with its lock held and once it is marked
    // quitting, when the lock can no longer be had: holding it keeps the
    // looper alive.
    if (!target || !target->Lock())
        return nullptr;
    return target->looper;
}

BLooper* Messenger::Looper() const
{
    std::shared_ptr<LooperPort> target = m_port.lock();
    // Taken without the looper's lock, so nothing here keeps the looper from being freed after the
    // return.
    return target ? target->looper : nullptr;
}

}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
    status_t status = kit::Messenger::Make(handler, looper, &m_target);
    m_made = status == B_OK;
    if (result)
        *result = status;
}

bool BMessenger::IsValid() const
{
    return m_made && m_target.IsValid();
}

BLooper* BMessenger::LockTarget() const
{
    return m_made ? m_target.LockLooper() : nullptr;
}

status_t BMessenger::SendMessage(uint32 command) const
{
    BMessage message(command);
    // The local message may end with this call, since Send posts a copy.
    return SendMessage(&message);
}

status_t BMessenger::SendMessage(BMessage* message) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    if (!m_made)
        return B_BAD_PORT_ID;
    return m_target.Send(*message);
}
