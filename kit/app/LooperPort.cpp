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

LooperPort::LooperPort(BLooper* owner)
    : looper(owner)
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
        std::lock_guard guard(m_queueMutex);
        if (m_closed) {
            delete message;
            return B_BAD_PORT_ID;
        }
        m_queue.push_back(message);
        m_queued.store(static_cast<int32>(m_queue.size()), std::memory_order_release);
        // Only a consumer asleep on an empty queue needs a signal; one that
        // is busy takes this message with its next batch.
        wake = m_consumerWaiting;
        m_consumerWaiting = false;
    }
    if (wake)
        m_queueReady.notify_one();
    return B_OK;
}

void LooperPort::TakeAll(std::deque<BMessage*>& batch)
{
    // A looper that just handled a message is often answered within
    // microseconds; looking again for a moment before going to sleep saves
    // the sleep and the wake-up. It never spins while idle: only right after
    // a batch.
    for (int spin = 0; spin < 200 && m_queued.load(std::memory_order_acquire) == 0 && !m_justStarted; ++spin)
        SpinHint();
    m_justStarted = false;
    std::unique_lock guard(m_queueMutex);
    while (m_queue.empty() && !m_closed) {
        m_consumerWaiting = true;
        m_queueReady.wait(guard);
    }
    m_consumerWaiting = false;
    batch.swap(m_queue);
    m_queued.store(0, std::memory_order_release);
}

void LooperPort::Close()
{
    std::deque<BMessage*> dropped;
    {
        std::lock_guard guard(m_queueMutex);
        m_closed = true;
        dropped.swap(m_queue);
    }
    m_queueReady.notify_all();
    for (BMessage* message : dropped)
        delete message;
}

bool LooperPort::IsClosed()
{
    std::lock_guard guard(m_queueMutex);
    return m_closed;
}

bool LooperPort::Lock()
{
    return LockWithTimeout(-1) == B_OK;
}

status_t LooperPort::LockWithTimeout(bigtime_t timeout)
{
    thread_id caller = find_thread(nullptr);
    std::unique_lock guard(m_lockMutex);
    if (m_owner == caller) {
        ++m_depth;
        return B_OK;
    }
    auto available = [&] { return m_quitting || m_owner < 0; };
    if (timeout < 0) {
        m_lockFree.wait(guard, available);
    } else if (!m_lockFree.wait_for(guard, std::chrono::microseconds(timeout), available)) {
        return B_TIMED_OUT;
    }
    if (m_quitting)
        return B_BAD_PORT_ID;
    m_owner = caller;
    m_depth = 1;
    return B_OK;
}

void LooperPort::Unlock()
{
    std::lock_guard guard(m_lockMutex);
    if (m_owner != find_thread(nullptr) || m_depth == 0)
        return;
    if (--m_depth == 0) {
        m_owner = -1;
        m_lockFree.notify_all();
    }
}

bool LooperPort::IsLockedByCaller()
{
    std::lock_guard guard(m_lockMutex);
    return m_owner == find_thread(nullptr);
}

int32 LooperPort::CountLocks()
{
    std::lock_guard guard(m_lockMutex);
    return m_depth;
}

thread_id LooperPort::LockingThread()
{
    std::lock_guard guard(m_lockMutex);
    return m_owner;
}

int32 LooperPort::UnlockFully()
{
    std::lock_guard guard(m_lockMutex);
    if (m_owner != find_thread(nullptr))
        return 0;
    int32 held = m_depth;
    m_depth = 0;
    m_owner = -1;
    m_lockFree.notify_all();
    return held;
}

void LooperPort::MarkQuitting()
{
    std::lock_guard guard(m_lockMutex);
    m_quitting = true;
    m_lockFree.notify_all();
}

}
