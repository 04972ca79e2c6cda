#pragma once

#include "kit/app/Looper.h"
#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// Helpers of the pool's tests.
namespace pool_testing {

// One ZV_RENDER_PROGRESS as it arrived.
struct Report {
    int32 percent = 0;
    int32 pixels = 0;
    int32 total = 0;
    int32 frame = 0;
    int32 frames = 0;

    // How far the window's line stands after it, as the window works it
    // out.
    double Filled() const;
};

// A looper standing in for the window: it keeps every progress report.
class ProgressRecorder : public BLooper {
public:
    ProgressRecorder();

    void MessageReceived(BMessage* message) override;
    // Its address, for the pool.
    kit::Messenger Address() const;
    // Every report of the messages sent before the call.
    std::vector<Report> Reports();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Report> m_reports;
    int m_flushes = 0;
};

// Runs a ProgressRecorder for the object's life.
class Recording {
public:
    Recording();
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    ProgressRecorder* operator->() const { return m_recorder; }

private:
    ProgressRecorder* m_recorder;
};

}
