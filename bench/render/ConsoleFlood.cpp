// Whether POV-Ray's console can slow the window down: how long a message to
// the window takes to be handled while the runner passes a 100 MB stream of
// status lines through, against the same while nothing renders. The
// window here is a looper like the main window, and the runner's target.
#include "base/Messages.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "render/Scenecaster.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Window : public BLooper {
public:
    void MessageReceived(BMessage* message) override
    {
        std::lock_guard guard(mutex);
        if (message->what == 'ping')
            ++pongs;
        else if (message->what == ZV_RENDER_DONE)
            done = true;
        else if (message->what == ZV_RENDER_PROGRESS)
            ++progress;
        changed.notify_all();
    }
    // The time from posting a message to its being handled.
    double Ping()
    {
        auto start = Clock::now();
        int before;
        {
            std::lock_guard guard(mutex);
            before = pongs;
        }
        PostMessage('ping');
        std::unique_lock guard(mutex);
        changed.wait(guard, [&] { return pongs > before; });
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
    bool Done()
    {
        std::lock_guard guard(mutex);
        return done;
    }
    int Progress()
    {
        std::lock_guard guard(mutex);
        return progress;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int pongs = 0;
    int progress = 0;
    bool done = false;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Beside(const char* leaf)
{
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    self[length > 0 ? length : 0] = '\0';
    std::string folder = self;
    return folder.substr(0, folder.rfind('/') + 1) + leaf;
}

}

int main()
{
    // The stream passes through to this program's standard error; a
    // terminal would measure itself, not the window.
    // So do the summoner's traces, to standard output.
    int quiet = open("/dev/null", O_WRONLY);
    int savedErrors = dup(STDERR_FILENO);
    int savedOutput = dup(STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    dup2(quiet, STDOUT_FILENO);

    char folder[] = "/tmp/scenecaster-flood-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    std::string scene = std::string(folder) + "/flood.pov";
    std::fclose(std::fopen(scene.c_str(), "w"));

    auto* window = new Window;
    window->Run();
    Scenecaster runner;
    runner.SetTarget(window);
    runner.SetPovRayPath(Beside("bench_status_flood").c_str());
    runner.SetFilename(scene.c_str());

    std::vector<double> idle;
    for (int i = 0; i < 2000; ++i)
        idle.push_back(window->Ping());

    std::vector<double> busy;
    auto start = Clock::now();
    runner.Start();
    while (!window->Done())
        busy.push_back(window->Ping());
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::fflush(stdout);
    dup2(savedErrors, STDERR_FILENO);
    dup2(savedOutput, STDOUT_FILENO);
    double ratio = Median(idle) > 0 ? Median(busy) / Median(idle) : 0;
    std::printf("window message round trip: %.1f us at rest, %.1f us during a 100 MB status stream (%.0f MB/s)\n",
        Median(idle), Median(busy), 100.0 / seconds);
    std::printf("window during a 100 MB status stream vs at rest: %.2fx, %d progress reports (goal <= 1.5x: %s)\n",
        ratio, window->Progress(), ratio > 0 && ratio <= 1.5 ? "met" : "missed");

    window->Lock();
    window->Quit();
    std::remove(scene.c_str());
    std::remove((std::string(folder) + "/povrayfatal.txt").c_str());
    rmdir(folder);
    return 0;
}
