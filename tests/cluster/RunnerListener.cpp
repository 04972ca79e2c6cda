/*
 * Collects a runner's messages on a looper's thread so that a test on another thread can wait for
 * them or look at them afterwards. MessageReceived sorts them into lists under one mutex and wakes
 * the waiting methods, each of which checks its own condition again until its limit is over.
 * ListeningToRunner makes the listener the runner's target for as long as it lives, and the two
 * render functions build on it: start, wait for the end, hand back the report.
 */
#include "RunnerListener.h"

#include "base/Messages.h"
#include "kit/app/Message.h"
#include "render/Scenecaster.h"

#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cluster_testing {

// The runner is not owned, and is asked for its results when a render ends, so it must still be
// there then.
RunnerListener::RunnerListener(Scenecaster* runner)
    : BLooper("runner listener")
    , m_runner(runner)
{
}

void RunnerListener::MessageReceived(BMessage* message)
{
    if (message->what == ZV_RENDER_PROGRESS) {
        TasksReported seen;
        // Only a cluster run's reports have the tasks.
        if (message->FindInt32(ZV_FIELD_TASKS, &seen.tasks) != B_OK)
            return;
        seen.running = message->FindInt32(ZV_FIELD_TASKS_RUNNING);
        seen.done = message->FindInt32(ZV_FIELD_TASKS_DONE);
        seen.percent = message->FindInt32(ZV_FIELD_PERCENT);
        message->FindInt32(ZV_FIELD_FRAMES, &seen.frames);
        message->FindInt32(ZV_FIELD_FRAMES_DONE, &seen.framesDone);
        const char* status = "";
        message->FindString(ZV_FIELD_CLUSTER_STATUS, &status);
        seen.status = status;
        const char* job = "";
        message->FindString(ZV_FIELD_JOB, &job);
        seen.job = job;
        std::lock_guard guard(m_mutex);
        // Only the first such report sets the time. Finished tasks count as well, because a short
        // task can start and end between two reports: 0 running and 1 done still means that the
        // job has run.
        if ((seen.running > 0 || seen.done > 0) && !m_firstRunning)
            m_firstRunning = std::chrono::steady_clock::now();
        m_progress.push_back(seen);
        m_changed.notify_all();
        return;
    }
    if (message->what == ZV_CLUSTER_NOTICE || message->what == ZV_EARLIER_JOB) {
        const char* text = "";
        message->FindString(ZV_FIELD_TEXT, &text);
        std::lock_guard guard(m_mutex);
        (message->what == ZV_CLUSTER_NOTICE ? m_notices : m_earlier).push_back(text);
        m_changed.notify_all();
        return;
    }
    if (message->what != ZV_RENDER_DONE) {
        BLooper::MessageReceived(message);
        return;
    }
    // Copies the runner's results as the message is handled, so that a later render does not
    // change this report. The runner is asked before the mutex is taken, so no waiting test is
    // held up by it.
    DoneReport done { m_runner->exitStatus, m_runner->GetLastErrorMsg(), m_runner->LastErrorIsPovRays(),
        m_runner->GetLastImage() };
    std::lock_guard guard(m_mutex);
    m_done.push_back(done);
    m_changed.notify_all();
}

// Hands out each end once, in order: with two reports and m_taken at 1, the second is given. An
// end that came before the call counts too. Running out of time leaves m_taken as it was.
std::optional<DoneReport> RunnerListener::WaitForDone(std::chrono::seconds limit)
{
    std::unique_lock guard(m_mutex);
    if (!m_changed.wait_for(guard, limit, [this] { return m_done.size() > m_taken; }))
        return std::nullopt;
    return m_done[m_taken++];
}

bool RunnerListener::WaitForRunning(std::chrono::seconds limit)
{
    std::unique_lock guard(m_mutex);
    return m_changed.wait_for(guard, limit, [this] { return m_firstRunning.has_value(); });
}

std::vector<TasksReported> RunnerListener::Progress()
{
    std::lock_guard guard(m_mutex);
    return m_progress;
}

std::optional<std::chrono::steady_clock::time_point> RunnerListener::FirstRunning()
{
    std::lock_guard guard(m_mutex);
    return m_firstRunning;
}

bool RunnerListener::WaitForStatus(const std::string& status, std::chrono::seconds limit)
{
    std::unique_lock guard(m_mutex);
    // Looks through all reports kept since the last Forget, so a status that has already passed by
    // is found too.
    return m_changed.wait_for(guard, limit, [&] {
        return std::any_of(m_progress.begin(), m_progress.end(), [&](const TasksReported& seen) { return seen.status == status; });
    });
}

std::optional<std::string> RunnerListener::WaitForNotice(std::chrono::seconds limit)
{
    std::unique_lock guard(m_mutex);
    if (!m_changed.wait_for(guard, limit, [this] { return !m_notices.empty(); }))
        return std::nullopt;
    // The notice stays in the list, so a second call gives the same one at once.
    return m_notices.front();
}

std::vector<std::string> RunnerListener::Notices()
{
    std::lock_guard guard(m_mutex);
    return m_notices;
}

std::vector<std::string> RunnerListener::EarlierJobNews()
{
    std::lock_guard guard(m_mutex);
    return m_earlier;
}

size_t RunnerListener::DoneCount()
{
    std::lock_guard guard(m_mutex);
    return m_done.size();
}

// Clears only what belongs to a render's progress. The ends stay, since m_taken counts into their
// list, and so do the notices.
void RunnerListener::Forget()
{
    std::lock_guard guard(m_mutex);
    m_progress.clear();
    m_firstRunning.reset();
}

ListeningToRunner::ListeningToRunner(Scenecaster& runner)
    : m_listener(new RunnerListener(&runner))
{
    // Target and loop are both in place when the constructor returns, so a render started
    // afterwards is heard from its first message.
    runner.SetTarget(m_listener);
    m_listener->Run();
}

ListeningToRunner::~ListeningToRunner()
{
    m_listener->Lock();
    m_listener->Quit();
}

DoneReport Render(Scenecaster& runner, ListeningToRunner& listener, std::chrono::seconds limit)
{
    // A failed start is noted but does not return, so the wait below still runs to its limit.
    EXPECT_EQ(runner.Start(), 0);
    std::optional<DoneReport> done = listener->WaitForDone(limit);
    if (!done) {
        ADD_FAILURE() << "no report of the render's end";
        return {};
    }
    return *done;
}

DoneReport RenderHereThenOnTheCluster(Scenecaster& runner, ListeningToRunner& listener, const std::string& here,
    std::chrono::seconds limit, testing_support::Watchdog& watchdog)
{
    watchdog.Stage("render here");
    runner.SetRenderOn(RenderOn::ThisComputer);
    runner.SetOutputFolder(here.c_str());
    DoneReport local = Render(runner, listener, limit);
    EXPECT_EQ(local.status, B_OK) << local.error;
    watchdog.Stage("render on the cluster");
    runner.SetRenderOn(RenderOn::SlurmCluster);
    runner.SetOutputFolder(nullptr);
    // Drops the progress of the render on this computer, so that what the listener holds
    // afterwards comes from the cluster's run.
    listener->Forget();
    // Only the cluster's report is returned; a failure of the first render is noted above and does
    // not keep this one from running.
    return Render(runner, listener, limit);
}

}
