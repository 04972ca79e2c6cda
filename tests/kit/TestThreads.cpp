/*
 * Checks the life of threads inside this process: spawn_thread creates them suspended,
 * resume_thread or wait_for_thread starts them, and the wait hands over the exit value and retires
 * the id. Small thread functions report through their exit value or through atomic flags on the
 * test's stack, so a test that shares flags waits for its thread before it reads the outcome.
 * Kills are tried on a suspended thread and on one blocked in a sleep.
 */
#include "kit/kernel/OS.h"

#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>

using testing_support::Watchdog;

namespace {

// The argument is the value itself, packed into the pointer; it is never dereferenced, so null
// simply gives 0.
status_t ReturnData(void* data)
{
    return static_cast<status_t>(reinterpret_cast<intptr_t>(data));
}

// Reports twice: the flag shows that the function ran, and 7 differs from the 0 the test starts
// with.
status_t MarkRan(void* data)
{
    static_cast<std::atomic<bool>*>(data)->store(true);
    return 7;
}

}

TEST(Threads, SpawnedThreadWaitsUntilResumed)
{
    Watchdog watchdog("SpawnedThreadWaitsUntilResumed");
    std::atomic<bool> ran { false };
    thread_id thread = spawn_thread(MarkRan, "marker", B_NORMAL_PRIORITY, &ran);
    ASSERT_GE(thread, 0);
    // Long enough, at 50 ms, for a thread that had wrongly started to set the flag.
    snooze(50000);
    EXPECT_FALSE(ran.load());
    thread_info info;
    ASSERT_EQ(get_thread_info(thread, &info), B_OK);
    EXPECT_EQ(info.state, B_THREAD_SUSPENDED);
    EXPECT_STREQ(info.name, "marker");
    EXPECT_EQ(info.team, current_team());

    ASSERT_EQ(resume_thread(thread), B_OK);
    status_t value = 0;
    ASSERT_EQ(wait_for_thread(thread, &value), B_OK);
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(value, 7);
    // A finished wait retires the id, so asking about it now fails.
    EXPECT_EQ(get_thread_info(thread, &info), B_BAD_THREAD_ID);
}

TEST(Threads, WaitStartsASuspendedThreadAndGivesItsExitValue)
{
    Watchdog watchdog("WaitStartsASuspendedThread");
    thread_id thread = spawn_thread(ReturnData, "value", B_NORMAL_PRIORITY, reinterpret_cast<void*>(intptr_t { 42 }));
    status_t value = 0;
    ASSERT_EQ(wait_for_thread(thread, &value), B_OK);
    EXPECT_EQ(value, 42);
    // The exit value can be collected once; the second wait finds no such thread.
    EXPECT_EQ(wait_for_thread(thread, &value), B_BAD_THREAD_ID);
}

TEST(Threads, AThreadThatEndedBeforeTheWaitStillGivesItsValue)
{
    Watchdog watchdog("EndedBeforeWait");
    thread_id thread = spawn_thread(ReturnData, "early", B_NORMAL_PRIORITY, reinterpret_cast<void*>(intptr_t { 5 }));
    resume_thread(thread);
    thread_info info;
    // The lookup fails as soon as the thread has ended, yet the exit value is kept until someone
    // waits for it.
    while (get_thread_info(thread, &info) == B_OK)
        snooze(1000);
    status_t value = 0;
    ASSERT_EQ(wait_for_thread(thread, &value), B_OK);
    EXPECT_EQ(value, 5);
}

TEST(Threads, BadIdsAreRefused)
{
    status_t value;
    thread_info info;
    EXPECT_EQ(resume_thread(-1), B_BAD_THREAD_ID);
    EXPECT_EQ(wait_for_thread(123456789, &value), B_BAD_THREAD_ID);
    EXPECT_EQ(kill_thread(123456789), B_BAD_THREAD_ID);
    EXPECT_EQ(get_thread_info(-5, &info), B_BAD_THREAD_ID);
    EXPECT_LT(spawn_thread(nullptr, "none", B_NORMAL_PRIORITY, nullptr), 0);
    // find_thread(nullptr) gives the calling thread, here the one running the test.
    EXPECT_EQ(kill_thread(find_thread(nullptr)), B_NOT_ALLOWED);  // not a thread the kit made
}

// The thread is killed before any resume. The wait must still succeed, giving B_INTERRUPTED in
// place of the function's 7.
TEST(Threads, KillingASuspendedThreadMeansItNeverRuns)
{
    Watchdog watchdog("KillSuspended");
    std::atomic<bool> ran { false };
    thread_id thread = spawn_thread(MarkRan, "never", B_NORMAL_PRIORITY, &ran);
    ASSERT_EQ(kill_thread(thread), B_OK);
    status_t value = 0;
    ASSERT_EQ(wait_for_thread(thread, &value), B_OK);
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(value, B_INTERRUPTED);
}

namespace {

// Flags that tell how far the sleeping thread got and how it left.
struct Sleeper {
    std::mutex* lock;
    std::atomic<bool> reachedSleep { false };
    std::atomic<bool> destructorRan { false };
    std::atomic<bool> pastSleep { false };
};

// Its destructor is the evidence of unwinding: it runs only if the killed thread's stack is taken
// down properly.
struct SetOnDestruction {
    std::atomic<bool>* flag;
    ~SetOnDestruction() { flag->store(true); }
};

status_t SleepForever(void* data)
{
    auto* sleeper = static_cast<Sleeper*>(data);
    SetOnDestruction guard { &sleeper->destructorRan };
    {
        // Held only outside the blocking point, as the kit asks.
        std::lock_guard hold(*sleeper->lock);
    }
    // Set after the lock is released, so a kill that follows this flag cannot strike while the
    // mutex is held.
    sleeper->reachedSleep = true;
    snooze(60 * 1000000);
    sleeper->pastSleep = true;
    return 0;
}

}

TEST(Threads, AKilledThreadUnwindsAtItsBlockingPoint)
{
    Watchdog watchdog("KilledThreadUnwinds");
    std::mutex lock;
    Sleeper sleeper;
    sleeper.lock = &lock;
    thread_id thread = spawn_thread(SleepForever, "sleeper", B_NORMAL_PRIORITY, &sleeper);
    resume_thread(thread);
    while (!sleeper.reachedSleep)
        snooze(1000);
    ASSERT_EQ(kill_thread(thread), B_OK);
    status_t value = 0;
    ASSERT_EQ(wait_for_thread(thread, &value), B_OK);
    EXPECT_TRUE(sleeper.destructorRan.load());
    EXPECT_FALSE(sleeper.pastSleep.load());
    // Succeeds only if the dead thread did not keep the mutex.
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(Threads, ManyThreadsLeaveNothingBehind)
{
    Watchdog watchdog("ManyThreads");
    int threadsBefore = testing_support::CountThreads();
    int descriptorsBefore = testing_support::CountOpenDescriptors();
    for (int i = 0; i < 300; ++i) {
        thread_id thread = spawn_thread(ReturnData, "brief", B_NORMAL_PRIORITY, nullptr);
        ASSERT_GE(thread, 0);
        // Half of the 300 threads are resumed and left alone, half are waited for, so both ways of
        // ending are checked for leaks.
        if (i % 2 == 0) {
            resume_thread(thread);
        } else {
            status_t value;
            wait_for_thread(thread, &value);
        }
    }
    // Resumed threads that nobody waited for end on their own.
    for (int tries = 0; tries < 500 && testing_support::CountThreads() > threadsBefore; ++tries)
        snooze(2000);
    EXPECT_EQ(testing_support::CountThreads(), threadsBefore);
    EXPECT_EQ(testing_support::CountOpenDescriptors(), descriptorsBefore);
}
