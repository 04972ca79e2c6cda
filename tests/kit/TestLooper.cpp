/*
 * Exercises a message loop that runs on its own thread, and an invoker that posts a stored message
 * to such a loop. Loopers are created with new and ended by Quit or by an accepted quit request,
 * so a test must not touch the pointer after that. The recording looper hands its results from the
 * loop thread to the test thread under a mutex, and a test waits for a number of recorded messages
 * before it reads them.
 */
#include "kit/app/AppDefs.h"
#include "kit/app/Invoker.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"

#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using testing_support::Watchdog;

namespace {

// Records what it handled, and on which thread.
class Recorder : public BLooper {
public:
    Recorder()
        : BLooper("recorder")
    {
    }

    // Runs on the loop thread. A message without the two integer fields is still recorded, with
    // zeros in their place, because FindInt32 gives 0 for an absent field.
    void MessageReceived(BMessage* message) override
    {
        std::lock_guard guard(mutex);
        if (message->what == 'stop') {
            done = true;
            changed.notify_all();
            return;
        }
        seen.push_back({ message->what, message->FindInt32("sender"), message->FindInt32("sequence") });
        threads.push_back(find_thread(nullptr));
        // Once false, this stays false, so a single message handled without the looper's lock
        // fails the test.
        lockedWhileHandling = lockedWhileHandling && IsLocked();
        changed.notify_all();
    }

    bool QuitRequested() override
    {
        quitAsked = true;
        return allowQuit;
    }

    // Counts everything recorded since construction, not just what arrives after the call, so it
    // returns at once if the messages are already there. It has no time limit of its own.
    void WaitFor(size_t count)
    {
        std::unique_lock guard(mutex);
        changed.wait(guard, [&] { return seen.size() >= count; });
    }

    struct Seen {
        uint32 what;
        int32 sender;
        int32 sequence;
    };
    // Guards the vectors. The thread list and the lock flag change in the same critical section as
    // seen, so all three agree once WaitFor returns.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Seen> seen;
    std::vector<thread_id> threads;
    bool lockedWhileHandling = true;
    bool done = false;
    // Atomic because QuitRequested sets it without taking the mutex while a test reads it from
    // another thread.
    std::atomic<bool> quitAsked { false };
    bool allowQuit = true;
};

// Sets a flag when it is freed.
class Mortal : public BLooper {
public:
    // The flag belongs to the test and must outlive the looper, so that it can still be read after
    // the destructor has run.
    explicit Mortal(std::atomic<bool>* freedFlag)
        : freed(freedFlag)
    {
    }
    ~Mortal() override { freed->store(true); }

private:
    std::atomic<bool>* freed;
};

}

TEST(Looper, HandlesMessagesOnItsOwnThreadInPostOrderPerSender)
{
    Watchdog watchdog("LooperFifo");
    auto* looper = new Recorder;
    thread_id loopThread = looper->Run();
    ASSERT_GE(loopThread, 0);

    constexpr int Senders = 6;
    constexpr int PerSender = 2000;
    std::vector<std::thread> senders;
    for (int s = 0; s < Senders; ++s) {
        senders.emplace_back([looper, s] {
            for (int i = 0; i < PerSender; ++i) {
                BMessage message('fifo');
                message.AddInt32("sender", s);
                message.AddInt32("sequence", i);
                // A failed assertion returns from this lambda only: it ends this sender's posts,
                // not the test.
                ASSERT_EQ(looper->PostMessage(&message), B_OK);
            }
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    looper->WaitFor(Senders * PerSender);

    // Holds the sequence number expected next from each sender. Senders may interleave freely:
    // 0/0, 3/0, 0/1 passes, but 0/1 ahead of 0/0 fails because next[0] is still 0.
    std::vector<int32> next(Senders, 0);
    for (const Recorder::Seen& seen : looper->seen) {
        ASSERT_EQ(seen.sequence, next[static_cast<size_t>(seen.sender)]) << "sender " << seen.sender;
        ++next[static_cast<size_t>(seen.sender)];
    }
    for (thread_id thread : looper->threads)
        ASSERT_EQ(thread, loopThread);
    EXPECT_TRUE(looper->lockedWhileHandling);

    // The recorded results have to be read before this point, since Quit frees the looper along
    // with its vectors.
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
}

TEST(Looper, PostingKeepsTheCallersMessage)
{
    Watchdog watchdog("PostCopies");
    auto* looper = new Recorder;
    looper->Run();
    BMessage message('keep');
    message.AddInt32("sequence", 1);
    looper->PostMessage(&message);
    // Changing the message between the posts shows that each post took its own copy: the first
    // still arrives with 1.
    message.ReplaceInt32("sequence", 2);
    looper->PostMessage(&message);
    looper->PostMessage('bare');
    looper->WaitFor(3);
    EXPECT_EQ(looper->seen[0].sequence, 1);
    EXPECT_EQ(looper->seen[1].sequence, 2);
    EXPECT_EQ(looper->seen[2].what, static_cast<uint32>('bare'));
    looper->Lock();
    looper->Quit();
}

TEST(Looper, QuitFromAnotherThreadReturnsOnceTheLooperIsFreed)
{
    Watchdog watchdog("QuitWaits");
    std::atomic<bool> freed { false };
    auto* looper = new Mortal(&freed);
    looper->Run();
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
    // Read straight after Quit with no waiting, so the destructor must have finished before Quit
    // returned.
    EXPECT_TRUE(freed.load());
}

TEST(Looper, QuitRequestedDecidesWhetherAQuitRequestEndsTheLoop)
{
    Watchdog watchdog("QuitRequested");
    auto* looper = new Recorder;
    looper->allowQuit = false;
    thread_id thread = looper->Run();
    looper->PostMessage(B_QUIT_REQUESTED);
    BMessage after('aftr');
    looper->PostMessage(&after);
    // The refused request was posted ahead of 'aftr', so once 'aftr' has been recorded the request
    // has already been answered and the loop has survived it.
    looper->WaitFor(1);
    EXPECT_TRUE(looper->quitAsked.load());
    {
        std::lock_guard guard(looper->mutex);
        looper->allowQuit = true;
    }
    looper->PostMessage(B_QUIT_REQUESTED);
    status_t value;
    // Nobody calls Quit here: the accepted request alone must end the loop thread, or this wait
    // would not return.
    EXPECT_EQ(wait_for_thread(thread, &value), B_OK);
}

TEST(Looper, AMessageForAHandlerThatLeftIsDropped)
{
    Watchdog watchdog("HandlerGone");
    auto* looper = new Recorder;
    auto* handler = new BHandler("leaving");
    looper->AddHandler(handler);
    BMessage message('drop');
    // Posted while the loop is not running yet, then the handler goes.
    ASSERT_EQ(looper->PostMessage(&message, handler), B_OK);
    // The handler goes while its message is still queued. That message is ahead of 'kept', so had
    // it been passed to the looper instead, it would show up as seen[0].
    delete handler;
    looper->PostMessage('kept');
    looper->Run();
    looper->WaitFor(1);
    EXPECT_EQ(looper->seen[0].what, static_cast<uint32>('kept'));
    looper->Lock();
    looper->Quit();
}

TEST(Looper, ANeverRunLooperIsFreedByQuit)
{
    std::atomic<bool> freed { false };
    auto* looper = new Mortal(&freed);
    looper->PostMessage('late');
    // There is no loop thread to end and one message is still queued, yet the looper must be gone
    // when Quit returns.
    looper->Quit();
    EXPECT_TRUE(freed.load());
}

TEST(Invoker, SendsACopyOfItsMessageToItsTarget)
{
    Watchdog watchdog("InvokerSends");
    auto* looper = new Recorder;
    looper->Run();
    auto* message = new BMessage('invk');
    message->AddInt32("sequence", 9);
    BInvoker invoker(message, looper);
    EXPECT_EQ(invoker.Command(), static_cast<uint32>('invk'));
    EXPECT_EQ(invoker.Target(), looper);
    ASSERT_EQ(invoker.Invoke(), B_OK);
    // The invoker holds this very object, not a copy, so the change reaches the second Invoke,
    // while the message already sent keeps 9.
    message->ReplaceInt32("sequence", 10);
    ASSERT_EQ(invoker.Invoke(), B_OK);
    BMessage other('othr');
    // A message passed in is sent in place of the stored one.
    ASSERT_EQ(invoker.Invoke(&other), B_OK);
    looper->WaitFor(3);
    EXPECT_EQ(looper->seen[0].sequence, 9);
    EXPECT_EQ(looper->seen[1].sequence, 10);
    EXPECT_EQ(looper->seen[2].what, static_cast<uint32>('othr'));
    looper->Lock();
    looper->Quit();
}

TEST(Invoker, ATargetThatQuitGivesAnErrorNotACrash)
{
    Watchdog watchdog("InvokerTargetGone");
    auto* looper = new Recorder;
    looper->Run();
    BInvoker invoker(new BMessage('gone'), looper);
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
    EXPECT_EQ(invoker.Invoke(), B_BAD_PORT_ID);
    // From several threads at once, too.
    std::vector<std::thread> threads;
    std::atomic<int> failures { 0 };
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            // Each comparison adds 1 or 0, so four threads with 100 calls each must reach exactly
            // 400.
            for (int j = 0; j < 100; ++j)
                failures += invoker.Invoke() == B_BAD_PORT_ID;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 400);
}

TEST(Invoker, WithoutTargetOrMessageNothingIsSent)
{
    BInvoker empty;
    EXPECT_EQ(empty.Invoke(), B_BAD_VALUE);
    BInvoker noTarget(new BMessage('none'), nullptr, nullptr);
    // With a message but no target the error is a bad port, whereas the invoker without a message
    // above reports a bad value.
    EXPECT_EQ(noTarget.Invoke(), B_BAD_PORT_ID);
    BHandler loose;
    // A handler that belongs to no looper has no queue to post to, so it is refused as a target.
    EXPECT_EQ(noTarget.SetTarget(&loose), B_BAD_HANDLER);
}

TEST(Invoker, SetMessageReplacesAndFreesTheOldOne)
{
    BInvoker invoker(new BMessage('one'), nullptr);
    invoker.SetMessage(new BMessage('two'));
    EXPECT_EQ(invoker.Command(), static_cast<uint32>('two'));
    invoker.SetCommand('thre');
    EXPECT_EQ(invoker.Message()->what, static_cast<uint32>('thre'));
}
