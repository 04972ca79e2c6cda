#pragma once

#include "kit/app/Looper.h"
#include "kit/support/SupportDefs.h"

#include "ScopedVariable.h"
#include "TestFiles.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class Scenecaster;

namespace render_testing {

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

private:
    Scenecaster* runner = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<status_t> reports;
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

// A stand-in for an outside program: a link called name to the argv
// recorder, in a folder that comes first on PATH for the object's life. The
// recorder notes its working folder and arguments.
class StandIn {
public:
    explicit StandIn(const char* name = "povray");

    const std::string& Path() const { return link; }
    // The working folder, then every argument; empty before a run.
    std::vector<std::string> Record() const;
    void ForgetRecord() const;

private:
    testing_support::TemporaryFolder folder;
    std::string link;
    std::string recordFile;
    testing_support::ScopedVariable searchPath;
    testing_support::ScopedVariable recordTo;
};

// Polls until condition holds; the test's watchdog ends a wait that never
// does.
void WaitUntil(const std::function<bool()>& condition);

// Processes of the executable that run in the folder.
std::vector<int> ProcessesIn(const std::string& executable, const std::string& folder);

// Width and height from a PNG file's header; 0, 0 when it is no PNG.
struct ImageSize {
    uint32 width = 0;
    uint32 height = 0;
};
ImageSize PngSize(const std::string& path);

}
