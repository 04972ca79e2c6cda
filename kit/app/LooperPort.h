#pragma once

// The shared half of a looper: its message queue and its lock. Whoever can
// post to a looper holds the port weakly, so a post to a looper that has
// quit fails with B_BAD_PORT_ID instead of touching freed memory. Internal to
// the kit.

#include "kit/kernel/OS.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class BLooper;
class BMessage;

namespace kit {

class LooperPort {
public:
    explicit LooperPort(BLooper* owner);
    ~LooperPort();
    LooperPort(const LooperPort&) = delete;
    LooperPort& operator=(const LooperPort&) = delete;

    // Queues the message, which the port then owns; B_BAD_PORT_ID when the
    // looper has closed its port.
    status_t Post(BMessage* message);
    // Blocks until messages are queued and moves all of them into batch.
    void TakeAll(std::deque<BMessage*>& batch);
    // Refuses every later post and frees what is still queued.
    void Close();
    bool IsClosed();

    // The looper's lock: recursive, owned by one thread at a time. Once the
    // looper is quitting, other threads can no longer get it.
    bool Lock();
    status_t LockWithTimeout(bigtime_t timeout);
    void Unlock();
    bool IsLockedByCaller();
    int32 CountLocks();
    thread_id LockingThread();
    // Lets go of every level the calling thread holds; the count returned
    // goes back to Relock.
    int32 UnlockFully();
    void MarkQuitting();

    BLooper* const looper;

private:
    std::mutex m_queueMutex;
    std::condition_variable m_queueReady;
    std::deque<BMessage*> m_queue;
    bool m_closed = false;
    bool m_consumerWaiting = false;
    std::atomic<int32> m_queued { 0 };
    bool m_justStarted = true;  // touched by the consumer only

    std::mutex m_lockMutex;
    std::condition_variable m_lockFree;
    thread_id m_owner = -1;
    int32 m_depth = 0;
    bool m_quitting = false;
};

using PortRef = std::shared_ptr<LooperPort>;

}
