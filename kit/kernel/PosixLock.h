#pragma once

// A mutex and condition variable on the raw pthread objects. The kit's
// blocking points wait on these because a thread killed while it waits is
// unwound straight out of pthread_cond_wait: the mutex is held again at that
// moment and the guard below releases it on the way out, which the standard
// library's condition variable does not promise.

#include <pthread.h>

namespace kit {

class PosixMutex {
public:
    PosixMutex() { pthread_mutex_init(&mutex, nullptr); }
    ~PosixMutex() { pthread_mutex_destroy(&mutex); }
    PosixMutex(const PosixMutex&) = delete;
    PosixMutex& operator=(const PosixMutex&) = delete;

    void Lock() { pthread_mutex_lock(&mutex); }
    void Unlock() { pthread_mutex_unlock(&mutex); }
    pthread_mutex_t* Native() { return &mutex; }

private:
    pthread_mutex_t mutex;
};

class PosixGuard {
public:
    explicit PosixGuard(PosixMutex& mutex)
        : mutex(mutex)
    {
        mutex.Lock();
    }
    ~PosixGuard() { mutex.Unlock(); }
    PosixGuard(const PosixGuard&) = delete;
    PosixGuard& operator=(const PosixGuard&) = delete;

private:
    PosixMutex& mutex;
};

class PosixCondition {
public:
    PosixCondition() { pthread_cond_init(&condition, nullptr); }
    ~PosixCondition() { pthread_cond_destroy(&condition); }
    PosixCondition(const PosixCondition&) = delete;
    PosixCondition& operator=(const PosixCondition&) = delete;

    // The caller holds mutex through a PosixGuard.
    void Wait(PosixMutex& mutex) { pthread_cond_wait(&condition, mutex.Native()); }
    void Broadcast() { pthread_cond_broadcast(&condition); }

private:
    pthread_cond_t condition;
};

// While one of these lives, a kill_thread aimed at the calling thread takes
// effect at the next cancellation point. Kit threads run with cancellation
// off everywhere else.
class CancellationPoint {
public:
    CancellationPoint() { pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &previous); }
    ~CancellationPoint() { pthread_setcancelstate(previous, nullptr); }
    CancellationPoint(const CancellationPoint&) = delete;
    CancellationPoint& operator=(const CancellationPoint&) = delete;

    void Test() { pthread_testcancel(); }

private:
    int previous = PTHREAD_CANCEL_DISABLE;
};

}
