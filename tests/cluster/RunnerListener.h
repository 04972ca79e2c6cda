#pragma once

#include "kit/app/Looper.h"
#include "kit/support/SupportDefs.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Scenecaster;

namespace testing_support {
class Watchdog;
}

namespace cluster_testing {

// A cluster job's progress as the runner reported it.
struct TasksReported {
    int32 tasks = 0;
    int32 running = 0;
    int32 done = 0;
    int32 frames = 0;
    int32 framesDone = 0;
    int32 percent = 0;
    std::string status;  // the status line's words
    std::string job;     // the array job's id
};

// One ZV_RENDER_DONE, with what the runner held when it arrived.
struct DoneReport {
    status_t status = B_OK;
    std::string error;
    bool povRays = false;
    std::string image;
};

// The runner's target in the cluster tests: a looper that keeps every
// report of the runner's, and when the first one saw a task running.
class RunnerListener : public BLooper {
public:
    explicit RunnerListener(Scenecaster* runner);

    void MessageReceived(BMessage* message) override;

    // Waits, at most limit, for the next report of the end.
    std::optional<DoneReport> WaitForDone(std::chrono::seconds limit);
    // Waits, at most limit, until a report says a task runs or has ended.
    bool WaitForRunning(std::chrono::seconds limit);
    // Waits, at most limit, until a report has said status.
    bool WaitForStatus(const std::string& status, std::chrono::seconds limit);
    // Waits, at most limit, for the first ZV_CLUSTER_NOTICE; its text.
    std::optional<std::string> WaitForNotice(std::chrono::seconds limit);
    std::vector<std::string> Notices();
    // What ZV_EARLIER_JOB said, in order.
    std::vector<std::string> EarlierJobNews();
    std::vector<TasksReported> Progress();
    std::optional<std::chrono::steady_clock::time_point> FirstRunning();
    size_t DoneCount();
    void Forget();

private:
    Scenecaster* m_runner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<TasksReported> m_progress;
    std::vector<DoneReport> m_done;
    std::vector<std::string> m_notices;
    std::vector<std::string> m_earlier;
    size_t m_taken = 0;
    std::optional<std::chrono::steady_clock::time_point> m_firstRunning;
};

// Runs a RunnerListener for the object's life.
class ListeningToRunner {
public:
    explicit ListeningToRunner(Scenecaster& runner);
    ~ListeningToRunner();
    ListeningToRunner(const ListeningToRunner&) = delete;
    ListeningToRunner& operator=(const ListeningToRunner&) = delete;

    RunnerListener* operator->() const { return m_listener; }

private:
    RunnerListener* m_listener;
};

// A render of the runner's, to its report; an empty report, and a failure,
// when none comes within limit.
DoneReport Render(Scenecaster& runner, ListeningToRunner& listener, std::chrono::seconds limit);

// Renders here into the folder here, then on the cluster beside the scene,
// with every other option the same; the cluster's report.
DoneReport RenderHereThenOnTheCluster(Scenecaster& runner, ListeningToRunner& listener, const std::string& here,
    std::chrono::seconds limit, testing_support::Watchdog& watchdog);

}
