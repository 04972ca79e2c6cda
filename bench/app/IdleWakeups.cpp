// The program at rest: started in a private X server on the demonstration
// scene, its main window shown, then left alone for ten seconds. Counts the
// times any of its threads woke up (context switches) and the CPU time it
// used meanwhile. The goal is no wake-up at all: no timer, no poll.
#include "ChildProcess.h"
#include "TestFiles.h"
#include "XvfbServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

struct Activity {
    long long switches = 0;  // voluntary and involuntary, every thread
    long long ticks = 0;     // user and system CPU time, in clock ticks
};

Activity Measure(pid_t pid)
{
    Activity activity;
    std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(folder.c_str());
    if (tasks == nullptr)
        return activity;
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream status(folder + "/" + task->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                activity.switches += std::atoll(line.substr(line.find(':') + 1).c_str());
        }
    }
    closedir(tasks);
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14 || index == 15)
            activity.ticks += std::atoll(field.c_str());
    }
    return activity;
}

}

int main(int argc, char** argv)
{
    std::string program = argc > 1 ? argv[1] : "build/scenecaster";
    std::string scene = argc > 2 ? argv[2] : "resources/scenes/scenecaster-demo.pov";
    testing_support::TemporaryFolder folder;
    std::string copy = folder / "scenecaster-demo.pov";
    testing_support::WriteFile(copy, testing_support::ReadFile(scene));

    testing_support::XvfbServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    testing_support::ChildProcess scenecaster({ program, copy },
        { "DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + folder.Path() + "/config",
            "HOME=" + folder.Path() });
    if (!scenecaster.Started()) {
        std::fprintf(stderr, "%s did not start\n", program.c_str());
        return 1;
    }
    server.Run("timeout 20 xdotool search --sync --onlyvisible --name 'Scenecaster' >/dev/null 2>&1");
    // Let the start-up settle: the window manager's first exchanges.
    std::this_thread::sleep_for(std::chrono::seconds(2));

    Activity before = Measure(scenecaster.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(10));
    Activity after = Measure(scenecaster.Pid());
    long long wakeups = after.switches - before.switches;
    double milliseconds = 1000.0 * static_cast<double>(after.ticks - before.ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("idle for 10 s: %lld wake-ups, %.0f ms of CPU (goal 0 wake-ups: %s)\n", wakeups, milliseconds,
        wakeups == 0 ? "met" : "missed");

    scenecaster.Signal(SIGTERM);
    scenecaster.Wait();
    return 0;
}
