#pragma once

#include "kit/app/Handler.h"
#include "kit/kernel/OS.h"

#include <memory>
#include <vector>

namespace kit {
class LooperPort;
}

// A message loop on a thread of its own. Messages posted to a looper are
// handled on its thread one at a time, in the order they were posted; the
// looper holds its own lock while it handles one, so another thread that
// locks the looper waits until it is between messages.
class BLooper : public BHandler {
public:
    explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY);
    ~BLooper() override;

    // Queue a copy (the caller keeps its message) and return at once.
    status_t PostMessage(uint32 command);
    status_t PostMessage(BMessage* message);
    status_t PostMessage(BMessage* message, BHandler* handler);

    // Hands the message to handler. The looper's version turns
    // B_QUIT_REQUESTED addressed to the looper into QuitRequested and Quit;
    // every other message goes to the handler's MessageReceived.
    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    void MessageReceived(BMessage* message) override;

    // Starts the looper's thread.
    virtual thread_id Run();
    // Ends the loop and frees the looper. On the looper's thread, the loop
    // stops after the current message and the object is freed then. From
    // another thread (which should hold the lock), Quit waits until the
    // looper's thread has freed it.
    virtual void Quit();
    virtual bool QuitRequested();

    bool Lock();
    void Unlock();
    status_t LockWithTimeout(bigtime_t timeout);
    bool IsLocked() const;  // by the calling thread
    int32 CountLocks() const;
    thread_id LockingThread() const;
    thread_id Thread() const;

    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);


    // The shared half that messengers hold. Kit use.
    const std::shared_ptr<kit::LooperPort>& Port() const { return m_port; }

protected:
    // Runs the loop on the calling thread until Quit; the application's
    // Run uses it on the main thread.
    void Loop();
    // Called on the looper's thread once the loop has ended, before the
    // looper is freed. Kit use.
    virtual void LoopEnded();
    // Ends the loop without freeing the looper: on the loop's thread (or
    // before the loop runs) at once, from elsewhere through the queue.
    void StopLoop();
    // The handler of this looper with that token, this looper itself for
    // -1, or null when it has left.
    BHandler* HandlerForToken(int32 token) const;

private:
    static status_t ThreadEntry(void* data);
    void DispatchOne(BMessage* message);
    BHandler* Resolve(const BMessage* message) const;

    std::shared_ptr<kit::LooperPort> m_port;
    std::vector<BHandler*> m_handlers;
    thread_id m_thread = -1;
    int32 m_priority;
    bool m_terminating = false;
    bool m_ownsThread = false;
};
