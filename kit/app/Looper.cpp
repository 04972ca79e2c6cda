#include "kit/app/Looper.h"

#include "kit/app/AppDefs.h"
#include "kit/app/LooperPort.h"
#include "kit/app/Message.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace {

// A private code: the looper's thread leaves its loop when it sees it.
constexpr uint32 QuitLoop = '_QLP';

std::mutex threadsMutex;
std::unordered_map<thread_id, BLooper*>& LoopersByThread()
{
    static auto* map = new std::unordered_map<thread_id, BLooper*>;
    return *map;
}

}

BLooper::BLooper(const char* name, int32 priority)
    : BHandler(name)
    , port(std::make_shared<kit::LooperPort>(this))
    , priority(priority)
{
    AddHandler(this);
}

BLooper::~BLooper()
{
    port->MarkQuitting();
    port->Close();
    if (thread >= 0) {
        std::lock_guard guard(threadsMutex);
        LoopersByThread().erase(thread);
    }
    for (BHandler* handler : handlers) {
        if (handler != this)
            handler->looper = nullptr;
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
    copy->toPreferred = handler == nullptr;
    copy->targetToken = handler ? handler->Token() : -1;
    // Held across the post: the looper may quit and free itself meanwhile.
    std::shared_ptr<kit::LooperPort> keep = port;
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

BMessage* BLooper::CurrentMessage() const
{
    return current;
}

BMessage* BLooper::DetachCurrentMessage()
{
    BMessage* message = current;
    current = nullptr;
    return message;
}

thread_id BLooper::Run()
{
    if (thread >= 0)
        return B_DONT_DO_THAT;
    thread_id spawned = spawn_thread(ThreadEntry, Name() ? Name() : "looper", priority, this);
    if (spawned < 0)
        return spawned;
    thread = spawned;
    ownsThread = true;
    {
        std::lock_guard guard(threadsMutex);
        LoopersByThread()[thread] = this;
    }
    resume_thread(thread);
    return thread;
}

status_t BLooper::ThreadEntry(void* data)
{
    auto* looper = static_cast<BLooper*>(data);
    looper->Loop();
    looper->port->Lock();
    looper->port->MarkQuitting();
    looper->LoopEnded();
    delete looper;
    return B_OK;
}

void BLooper::Loop()
{
    if (thread < 0) {
        thread = find_thread(nullptr);
        std::lock_guard guard(threadsMutex);
        LoopersByThread()[thread] = this;
    }
    std::deque<BMessage*> batch;
    while (!terminating) {
        port->TakeAll(batch);
        if (batch.empty() && port->IsClosed())
            break;
        while (!batch.empty()) {
            BMessage* message = batch.front();
            batch.pop_front();
            if (!terminating)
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
        terminating = true;
        delete message;
        return;
    }
    port->Lock();
    // A message for a handler that has left the looper is dropped.
    if (BHandler* handler = Resolve(message)) {
        current = message;
        DispatchMessage(message, handler);
        message = current;  // null when detached
        current = nullptr;
    }
    port->Unlock();
    delete message;
}

BHandler* BLooper::Resolve(const BMessage* message) const
{
    return HandlerForToken(message->toPreferred ? -1 : message->targetToken);
}

BHandler* BLooper::HandlerForToken(int32 token) const
{
    if (token < 0)
        return preferred ? preferred : const_cast<BLooper*>(this);
    for (BHandler* handler : handlers) {
        if (handler->Token() == token)
            return handler;
    }
    return nullptr;
}

void BLooper::DispatchNested(BMessage* message, BHandler* handler)
{
    BMessage* outer = current;
    current = message;
    DispatchMessage(message, handler);
    current = outer;
}

void BLooper::Quit()
{
    if (thread >= 0 && thread == find_thread(nullptr)) {
        // On the loop's own thread: stop after the current message.
        terminating = true;
        return;
    }
    if (thread < 0) {
        // Never run: nothing but the object to free.
        delete this;
        return;
    }
    thread_id loopThread = thread;
    bool waitForEnd = ownsThread;
    // The looper may be freed the moment the request is queued, so nothing
    // of it is touched after the post but this reference to its port.
    std::shared_ptr<kit::LooperPort> keep = port;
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
    if (thread < 0 || thread == find_thread(nullptr)) {
        terminating = true;
        return;
    }
    std::shared_ptr<kit::LooperPort> keep = port;
    keep->Post(new BMessage(QuitLoop));
}

bool BLooper::QuitRequested()
{
    return true;
}

bool BLooper::Lock()
{
    return port->Lock();
}

void BLooper::Unlock()
{
    port->Unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
    return port->LockWithTimeout(timeout);
}

bool BLooper::IsLocked() const
{
    return port->IsLockedByCaller();
}

int32 BLooper::CountLocks() const
{
    return port->CountLocks();
}

thread_id BLooper::LockingThread() const
{
    return port->LockingThread();
}

thread_id BLooper::Thread() const
{
    return thread;
}

void BLooper::AddHandler(BHandler* handler)
{
    if (handler == nullptr || handler->looper == this)
        return;
    if (handler->looper)
        handler->looper->RemoveHandler(handler);
    handler->looper = this;
    handlers.push_back(handler);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this || handler->looper != this)
        return false;
    handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
    handler->looper = nullptr;
    if (preferred == handler)
        preferred = nullptr;
    return true;
}

int32 BLooper::CountHandlers() const
{
    return static_cast<int32>(handlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
    if (index < 0 || index >= CountHandlers())
        return nullptr;
    return handlers[static_cast<size_t>(index)];
}

BHandler* BLooper::PreferredHandler() const
{
    return preferred;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
    preferred = handler && handler->looper == this ? handler : nullptr;
}

BLooper* BLooper::LooperForThread(thread_id id)
{
    std::lock_guard guard(threadsMutex);
    auto found = LoopersByThread().find(id);
    return found == LoopersByThread().end() ? nullptr : found->second;
}
