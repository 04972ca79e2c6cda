// Post-and-dispatch throughput and round-trip latency of a BLooper, measured
// in the same run as the same work done with Qt's event queue
// (QCoreApplication::postEvent to a QObject living on another thread).
#include "kit/app/Looper.h"
#include "kit/app/Message.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace {

// Each throughput benchmark arms a Countdown with the batch size, posts that many messages to a
// receiver on another thread and sleeps until the receiver has ticked the count down to zero. Each
// round-trip benchmark arms it with one and starts a single message whose count falls by one on
// every hop between two partners; whoever gets zero ticks. The looper and Qt versions share
// Countdown and both constants, so they make the same number of posts. RatioReporter turns the
// rates into time per item, from which main() prints Qt's time over the looper's.
constexpr int Batch = 20000;
// Counts hops between the two partners, not pairs of them: starting at 2000, the first receiver
// gets the even values and also the final 0, which makes 2001 deliveries per iteration.
constexpr int Bounces = 2000;

// Counts down and wakes the poster when a batch is through.
struct Countdown {
    std::mutex mutex;
    std::condition_variable done;
    int left = 0;

    // Must be called before the first post of a round, since ticks from the other thread may start
    // at once; setting the count later would wipe out those already made.
    void Arm(int count)
    {
        std::lock_guard guard(mutex);
        left = count;
    }
    void Tick()
    {
        std::lock_guard guard(mutex);
        if (--left == 0)
            done.notify_all();
    }
    void Wait()
    {
        std::unique_lock guard(mutex);
        done.wait(guard, [&] { return left == 0; });
    }
};

class CountingLooper : public BLooper {
public:
    explicit CountingLooper(Countdown* shared)
        : countdown(shared)
    {
    }
    void MessageReceived(BMessage*) override { countdown->Tick(); }

private:
    Countdown* countdown;
};

class BouncingLooper : public BLooper {
public:
    BouncingLooper(Countdown* shared)
        : countdown(shared)
    {
    }
    void MessageReceived(BMessage* message) override
    {
        int32 left = message->FindInt32("left");
        if (left == 0) {
            countdown->Tick();
            return;
        }
        BMessage back('boun');
        back.AddInt32("left", left - 1);
        partner->PostMessage(&back);
    }
    BLooper* partner = nullptr;

private:
    Countdown* countdown;
};

const QEvent::Type CountType = static_cast<QEvent::Type>(QEvent::User + 1);

class CountingObject : public QObject {
public:
    explicit CountingObject(Countdown* shared)
        : countdown(shared)
    {
    }
    bool event(QEvent* event) override
    {
        // Qt also sends the object events of its own, such as the one for the change of thread in
        // moveToThread(); these must not tick.
        if (event->type() != CountType)
            return QObject::event(event);
        countdown->Tick();
        return true;
    }

private:
    Countdown* countdown;
};

class BounceEvent : public QEvent {
public:
    explicit BounceEvent(int bouncesLeft)
        : QEvent(CountType)
        , left(bouncesLeft)
    {
    }
    int left;
};

class BouncingObject : public QObject {
public:
    explicit BouncingObject(Countdown* shared)
        : countdown(shared)
    {
    }
    bool event(QEvent* event) override
    {
        if (event->type() != CountType)
            return QObject::event(event);
        // The cast rests on the type check alone, so whatever is posted to this object with
        // CountType must be a BounceEvent.
        int left = static_cast<BounceEvent*>(event)->left;
        if (left == 0)
            countdown->Tick();
        else
            QCoreApplication::postEvent(partner, new BounceEvent(left - 1));
        return true;
    }
    QObject* partner = nullptr;

private:
    Countdown* countdown;
};

void LooperThroughput(benchmark::State& state)
{
    Countdown countdown;
    auto* looper = new CountingLooper(&countdown);
    looper->Run();
    BMessage message('cnt ');
    message.AddInt32("value", 1);
    for (auto _ : state) {
        countdown.Arm(Batch);
        for (int i = 0; i < Batch; ++i)
            looper->PostMessage(&message);
        countdown.Wait();
    }
    state.SetItemsProcessed(state.iterations() * Batch);
    looper->Lock();
    looper->Quit();
}

void QtThroughput(benchmark::State& state)
{
    Countdown countdown;
    QThread thread;
    auto* object = new CountingObject(&countdown);
    object->moveToThread(&thread);
    thread.start();
    for (auto _ : state) {
        countdown.Arm(Batch);
        // postEvent() takes ownership of the event and deletes it after delivery, so each post
        // needs a new one from the heap; the looper side posts one message object over and over.
        for (int i = 0; i < Batch; ++i)
            QCoreApplication::postEvent(object, new QEvent(CountType));
        countdown.Wait();
    }
    state.SetItemsProcessed(state.iterations() * Batch);
    // The event loop has to end before the object goes: once wait() returns, the thread can no
    // longer be delivering to it.
    thread.quit();
    thread.wait();
    delete object;
}

void LooperRoundTrip(benchmark::State& state)
{
    Countdown countdown;
    auto* ping = new BouncingLooper(&countdown);
    auto* pong = new BouncingLooper(&countdown);
    ping->partner = pong;
    pong->partner = ping;
    ping->Run();
    pong->Run();
    for (auto _ : state) {
        countdown.Arm(1);
        BMessage start('boun');
        start.AddInt32("left", Bounces);
        ping->PostMessage(&start);
        countdown.Wait();
    }
    state.SetItemsProcessed(state.iterations() * Bounces);
    ping->Lock();
    ping->Quit();
    pong->Lock();
    pong->Quit();
}

void QtRoundTrip(benchmark::State& state)
{
    Countdown countdown;
    QThread pingThread, pongThread;
    auto* ping = new BouncingObject(&countdown);
    auto* pong = new BouncingObject(&countdown);
    ping->partner = pong;
    pong->partner = ping;
    ping->moveToThread(&pingThread);
    pong->moveToThread(&pongThread);
    pingThread.start();
    pongThread.start();
    for (auto _ : state) {
        countdown.Arm(1);
        QCoreApplication::postEvent(ping, new BounceEvent(Bounces));
        countdown.Wait();
    }
    state.SetItemsProcessed(state.iterations() * Bounces);
    pingThread.quit();
    pongThread.quit();
    pingThread.wait();
    pongThread.wait();
    delete ping;
    delete pong;
}

// Keeps each run's time per item, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto items = run.counters.find("items_per_second");
            if (items != run.counters.end() && items->second.value > 0)
                nanosecondsPerItem[run.benchmark_name()] = 1e9 / items->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanosecondsPerItem;
};

}

// Real time matters here since the receiver works on another thread: the item rate is taken from
// elapsed time and not from the poster's CPU time.
BENCHMARK(LooperThroughput)->UseRealTime()->MinTime(0.5);
BENCHMARK(QtThroughput)->UseRealTime()->MinTime(0.5);
BENCHMARK(LooperRoundTrip)->UseRealTime()->MinTime(0.5);
BENCHMARK(QtRoundTrip)->UseRealTime()->MinTime(0.5);

int main(int argc, char** argv)
{
    // Qt wants an application object before events are posted. Its own loop is not run, as the
    // receivers are served by the loops of their QThreads.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& times = reporter.nanosecondsPerItem;
    auto ratio = [&](const char* kit, const char* qt) {
        // The keys spell out the settings the library adds to the name: MinTime(0.5) gives
        // min_time:0.500 and UseRealTime() gives real_time. If the registrations change, these
        // strings have to follow, or the lookup fails and the ratio is 0.
        auto k = times.find(std::string(kit) + "/min_time:0.500/real_time");
        auto q = times.find(std::string(qt) + "/min_time:0.500/real_time");
        // Qt's time is on top: 300 ns against the looper's 200 ns gives 1.5.
        return k == times.end() || q == times.end() ? 0.0 : q->second / k->second;
    };
    // Above 1.0 the looper is the faster of the two.
    double throughput = ratio("LooperThroughput", "QtThroughput");
    double roundTrip = ratio("LooperRoundTrip", "QtRoundTrip");
    std::printf("looper throughput vs Qt postEvent: %.2fx (goal >= 1.0: %s)\n", throughput,
        throughput >= 1.0 ? "met" : "missed");
    std::printf("looper round trip vs Qt postEvent: %.2fx (goal >= 1.0: %s)\n", roundTrip,
        roundTrip >= 1.0 ? "met" : "missed");
    benchmark::Shutdown();
    return 0;
}
