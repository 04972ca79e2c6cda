#pragma once

#include "kit/app/Looper.h"
#include "kit/support/SupportDefs.h"

#include "StandIn.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class Scenecaster;

namespace render_testing {

using testing_support::ProcessesIn;
using testing_support::StandIn;
using testing_support::WaitUntil;

// The runner's target in the tests: a looper that notes, for every
// ZV_RENDER_DONE, the exit status the runner held when the message arrived.
class DoneListener : public BLooper {
public:
    DoneListener();

    void Listen(Scenecaster* runner);
    void MessageReceived(BMessage* message) override;

    // Waits until count reports have arrived and gives them all.
    std::vector<status_t> WaitForReports(size_t count);
    // Gives the reports of every message that was posted before the call.
    std::vector<status_t> ReportsSoFar();
    // Every frame an animation's progress was reported at, as "K of N", in
    // order, each once; empty for a still.
    std::vector<std::string> FramesReported();

private:
    Scenecaster* runner = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<status_t> reports;
    std::vector<std::string> frames;
    int flushes = 0;
};

// Runs a DoneListener for the object's life.
class Listening {
public:
    explicit Listening(Scenecaster& runner);
    ~Listening();
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

    DoneListener* operator->() const { return listener; }

private:
    DoneListener* listener;
};

// Width and height from a PNG file's header; 0, 0 when it is no PNG.
struct ImageSize {
    uint32 width = 0;
    uint32 height = 0;
};
ImageSize PngSize(const std::string& path);

}
