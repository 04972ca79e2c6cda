/*
 * Pairs an owned message with a target and sends it on demand. SetTarget resolves the target once
 * and records in m_hasTarget whether that worked; Invoke and the target getters check this flag
 * before they use m_target.
 */
#include "kit/app/Invoker.h"

#include "kit/app/Looper.h"
#include "kit/app/Message.h"

BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
    : m_message(message)
{
    SetTarget(handler, looper);
}

BInvoker::~BInvoker()
{
    delete m_message;
}

status_t BInvoker::SetMessage(BMessage* newMessage)
{
    // Setting the same message again must not free it, or m_message would dangle.
    if (newMessage == m_message)
        return B_OK;
    delete m_message;
    m_message = newMessage;
    return B_OK;
}

BMessage* BInvoker::Message() const
{
    return m_message;
}

uint32 BInvoker::Command() const
{
    return m_message ? m_message->what : 0;
}

status_t BInvoker::SetCommand(uint32 command)
{
    // An existing message keeps its other fields and changes only its code.
    if (m_message == nullptr)
        m_message = new BMessage(command);
    else
        m_message->what = command;
    return B_OK;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
    status_t status = kit::Messenger::Make(handler, looper, &m_target);
    m_hasTarget = status == B_OK;
    return status;
}

bool BInvoker::IsTargetLocal() const
{
    return m_hasTarget && m_target.IsTargetLocal();
}

BHandler* BInvoker::Target(BLooper** looper) const
{
    if (looper)
        *looper = m_hasTarget ? m_target.Looper() : nullptr;
    return m_hasTarget ? m_target.Handler() : nullptr;
}

status_t BInvoker::Invoke(BMessage* override)
{
    // The override serves this one send; the stored message stays as it is.
    BMessage* sent = override ? override : m_message;
    if (sent == nullptr)
        return B_BAD_VALUE;
    if (!m_hasTarget)
        return B_BAD_PORT_ID;
    return m_target.Send(*sent);
}
