#include "kit/app/Looper.h"

#include "kit/app/AppDefs.h"
#include "kit/app/LooperPort.h"
#include "kit/app/Message.h"

#include <algorithm>
#include <deque>

namespace {

// A private code: the looper's thread leaves its loop when it sees it.
constexpr uint32 QuitLoop = '_QLP';

}

BLooper::BLooper(const char* name, int32 priority)
    : BHandler(name)
    , m_port(std::make_shared<kit::LooperPort>(this))
    , m_priority(priority)
{
    AddHandler(this);
}

BLooper::~BLooper()
{
    m_port->MarkQuitting();
    m_port->Close();
    for (BHandler* handler : m_handlers) {
        if (handler != this)
            handler->m_looper = nullptr;
    }
}

status_t BLooper::PostMessage(uint32 command)
{
    BMessage message(command);
    return PostMessage(&message);
}

status_t BLooper::PostMessage(BMessage* message)
{
    return PostMessage(message, nullptr);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    if (handler && handler->Looper() != this)
        return B_MISMATCHED_VALUES;
    auto* copy = new BMessage(*message);
    copy->m_toPreferred = handler == nullptr;
    copy->m_targetToken = handler ? handler->Token() : -1;
    // Held across the post: the looper may quit and free itself meanwhile.
    std::shared_ptr<kit::LooperPort> keep = m_port;
    return keep->Post(copy);
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (message->what == B_QUIT_REQUESTED && handler == this) {
        if (QuitRequested())
            Quit();
        return;
    }
    handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
    BHandler::MessageReceived(message);
}

thread_id BLooper::Run()
{
    if (m_thread >= 0)
        return B_DONT_DO_THAT;
    thread_id spawned = spawn_thread(ThreadEntry, Name() ? Name() : "looper", m_priority, this);
    if (spawned < 0)
        return spawned;
    m_thread = spawned;
    m_ownsThread = true;
    resume_thread(m_thread);
    return m_thread;
}

status_t BLooper::ThreadEntry(void* data)
{
    auto* looper = static_cast<BLooper*>(data);
    looper->Loop();
    looper->m_port->Lock();
    looper->m_port->MarkQuitting();
    looper->LoopEnded();
    delete looper;
    return B_OK;
}

void BLooper::Loop()
{
    if (m_thread < 0)
        m_thread = find_thread(nullptr);
    std::deque<BMessage*> batch;
    while (!m_terminating) {
        m_port->TakeAll(batch);
        if (batch.empty() && m_port->IsClosed())
            break;
        while (!batch.empty()) {
            BMessage* message = batch.front();
            batch.pop_front();
            if (!m_terminating)
                DispatchOne(message);
            else
                delete message;
        }
    }
}

void BLooper::LoopEnded()
{
}

void BLooper::DispatchOne(BMessage* message)
{
    if (message->what == QuitLoop) {
        m_terminating = true;
        delete message;
        return;
    }
    m_port->Lock();
    // A message for a handler that has left the looper is dropped.
    if (BHandler* handler = Resolve(message))
        DispatchMessage(message, handler);
    m_port->Unlock();
    delete message;
}

BHandler* BLooper::Resolve(const BMessage* message) const
{
    return HandlerForToken(message->m_toPreferred ? -1 : message->m_targetToken);
}

BHandler* BLooper::HandlerForToken(int32 token) const
{
    if (token < 0)
        return const_cast<BLooper*>(this);
    for (BHandler* handler : m_handlers) {
        if (handler->Token() == token)
            return handler;
    }
    return nullptr;
}

void BLooper::Quit()
{
    if (m_thread >= 0 && m_thread == find_thread(nullptr)) {
        // On the loop's own thread: stop after the current message.
        m_terminating = true;
        return;
    }
    if (m_thread < 0) {
        // Never run: nothing but the object to free.
        delete this;
        return;
    }
    thread_id loopThread = m_thread;
    bool waitForEnd = m_ownsThread;
    // The looper may be freed the moment the request is queued, so nothing
    // of it is touched after the post but this reference to its port.
    std::shared_ptr<kit::LooperPort> keep = m_port;
    // The loop needs the lock to see the request; whatever the caller holds
    // of it is let go, and the looper is gone when this returns.
    keep->UnlockFully();
    if (keep->Post(new BMessage(QuitLoop)) == B_OK && waitForEnd) {
        status_t ignored;
        wait_for_thread(loopThread, &ignored);
    }
}

void BLooper::StopLoop()
{
    if (m_thread < 0 || m_thread == find_thread(nullptr)) {
        m_terminating = true;
        return;
    }
    std::shared_ptr<kit::LooperPort> keep = m_port;
    keep->Post(new BMessage(QuitLoop));
}

bool BLooper::QuitRequested()
{
    return true;
}

bool BLooper::Lock()
{
    return m_port->Lock();
}

void BLooper::Unlock()
{
    m_port->Unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
    return m_port->LockWithTimeout(timeout);
}

bool BLooper::IsLocked() const
{
    return m_port->IsLockedByCaller();
}

int32 BLooper::CountLocks() const
{
    return m_port->CountLocks();
}

thread_id BLooper::LockingThread() const
{
    return m_port->LockingThread();
}

thread_id BLooper::Thread() const
{
    return m_thread;
}

void BLooper::AddHandler(BHandler* handler)
{
    if (handler == nullptr || handler->m_looper == this)
        return;
    if (handler->m_looper)
        handler->m_looper->RemoveHandler(handler);
    handler->m_looper = this;
    m_handlers.push_back(handler);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this || handler->m_looper != this)
        return false;
    m_handlers.erase(std::remove(m_handlers.begin(), m_handlers.end(), handler), m_handlers.end());
    handler->m_looper = nullptr;
    return true;
}

