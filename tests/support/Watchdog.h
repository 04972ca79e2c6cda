#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace testing_support {

// Fails the test run instead of letting it hang: if the watchdog is still
// alive after its time, it reports what hung and ends the process. The
// report goes to the standard error the test began with, so it reaches the
// test's log even when the hang is in an action whose output the test
// captures. The programs the test starts do not inherit it.
class Watchdog {
public:
    explicit Watchdog(std::string watched, std::chrono::seconds limit = std::chrono::seconds(30))
        : what(std::move(watched))
        , report(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0))
    {
        reaper = std::thread([this, limit] {
            std::unique_lock guard(mutex);
            if (!done.wait_for(guard, limit, [this] { return finished; })) {
                std::fflush(stderr);
                dprintf(report >= 0 ? report : STDERR_FILENO, "watchdog: \"%s\" did not finish within %lld s%s%s\n",
                    this->what.c_str(), static_cast<long long>(limit.count()), stage.empty() ? "" : ", stuck at: ",
                    stage.c_str());
                std::_Exit(86);
            }
        });
    }

    ~Watchdog()
    {
        {
            std::lock_guard guard(mutex);
            finished = true;
        }
        done.notify_all();
        reaper.join();
        if (report >= 0)
            close(report);
    }

    // Names what the test is doing now, so that a hang says where it was.
    void Stage(std::string now)
    {
        std::lock_guard guard(mutex);
        stage = std::move(now);
    }

    // What the test said it does now; empty when it said nothing.
    std::string CurrentStage()
    {
        std::lock_guard guard(mutex);
        return stage;
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string what;
    std::string stage;
    int report;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread reaper;
};

}
