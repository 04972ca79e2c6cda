#include "kit/app/LooperPort.h"

#include "kit/app/Message.h"

#include <chrono>

namespace kit {

namespace {

// Tells the processor the thread is spinning, so the core can ease off and
// the other thread's write is seen sooner; nothing where there is no such
// hint.
inline void SpinHint()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

}

LooperPort::LooperPort(BLooper* looper)
    : looper(looper)
{
}

LooperPort::~LooperPort()
{
    Close();
}

status_t LooperPort::Post(BMessage* message)
{
    bool wake = false;
    {
        std::lock_guard guard(queueMutex);
        if (closed) {
            delete message;
            return B_BAD_PORT_ID;
        }
        queue.push_back(message);
        queued.store(static_cast<int32>(queue.size()), std::memory_order_release);
        // Only a consumer asleep on an empty queue needs a signal; one that
        // is busy takes this message with its next batch.
        wake = consumerWaiting;
        consumerWaiting = false;
    }
    if (wake)
        queueReady.notify_one();
    return B_OK;
}

void LooperPort::TakeAll(std::deque<BMessage*>& batch)
{
    // A looper that just handled a message is often answered within
    // microseconds; looking again for a moment before going to sleep saves
    // the sleep and the wake-up. It never spins while idle: only right after
    // a batch.
    for (int spin = 0; spin < 200 && queued.load(std::memory_order_acquire) == 0 && !justStarted; ++spin)
        SpinHint();
    justStarted = false;
    std::unique_lock guard(queueMutex);
    while (queue.empty() && !closed) {
        consumerWaiting = true;
        queueReady.wait(guard);
    }
    consumerWaiting = false;
    batch.swap(queue);
    queued.store(0, std::memory_order_release);
}

void LooperPort::Close()
{
    std::deque<BMessage*> dropped;
    {
        std::lock_guard guard(queueMutex);
        closed = true;
        dropped.swap(queue);
    }
    queueReady.notify_all();
    for (BMessage* message : dropped)
        delete message;
}

bool LooperPort::IsClosed()
{
    std::lock_guard guard(queueMutex);
    return closed;
}

int32 LooperPort::CountQueued()
{
    std::lock_guard guard(queueMutex);
    return static_cast<int32>(queue.size());
}

bool LooperPort::Lock()
{
    return LockWithTimeout(-1) == B_OK;
}

status_t LooperPort::LockWithTimeout(bigtime_t timeout)
{
    thread_id caller = find_thread(nullptr);
    std::unique_lock guard(lockMutex);
    if (owner == caller) {
        ++depth;
        return B_OK;
    }
    auto available = [&] { return quitting || owner < 0; };
    if (timeout < 0) {
        lockFree.wait(guard, available);
    } else if (!lockFree.wait_for(guard, std::chrono::microseconds(timeout), available)) {
        return B_TIMED_OUT;
    }
    if (quitting)
        return B_BAD_PORT_ID;
    owner = caller;
    depth = 1;
    return B_OK;
}

void LooperPort::Unlock()
{
    std::lock_guard guard(lockMutex);
    if (owner != find_thread(nullptr) || depth == 0)
        return;
    if (--depth == 0) {
        owner = -1;
        lockFree.notify_all();
    }
}

bool LooperPort::IsLockedByCaller()
{
    std::lock_guard guard(lockMutex);
    return owner == find_thread(nullptr);
}

int32 LooperPort::CountLocks()
{
    std::lock_guard guard(lockMutex);
    return depth;
}

thread_id LooperPort::LockingThread()
{
    std::lock_guard guard(lockMutex);
    return owner;
}

int32 LooperPort::UnlockFully()
{
    std::lock_guard guard(lockMutex);
    if (owner != find_thread(nullptr))
        return 0;
    int32 held = depth;
    depth = 0;
    owner = -1;
    lockFree.notify_all();
    return held;
}

void LooperPort::Relock(int32 held)
{
    if (held <= 0)
        return;
    thread_id caller = find_thread(nullptr);
    std::unique_lock guard(lockMutex);
    // The looper's own thread may take its lock back even while quitting.
    lockFree.wait(guard, [&] { return owner < 0 || owner == caller; });
    owner = caller;
    depth += held;
}

void LooperPort::MarkQuitting()
{
    std::lock_guard guard(lockMutex);
    quitting = true;
    lockFree.notify_all();
}

}
