// An animation on this computer rendered by the program (the runner, from
// Render to its report of the end of the last frame, through its pool of
// POV-Rays), side by side with one POV-Ray rendering it in its own loop,
// started by hand, and with the limit: the frames' processor time shared
// out over the cores. Debian's
// camera2.pov (povray-examples), 16 frames, quality 9, anti-aliasing 0.3,
// at 320x240 and 1280x960; then the same on two cores only, as on the CI
// machine. Every frame of the program is compared, pixel for pixel, with one
// POV-Ray's (ImageMagick's compare).
//
// bench_frame_pool [rounds]: the median of that many rounds (1 unless
// given). Other programs loading the machine slow both sides; the load is
// printed at the start and the end.
#include "render/FramePool.h"
#include "render/FramePoolPlan.h"
#include "render/Scenecaster.h"
#include "povray/PovRayText.h"

#include "base/Messages.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/kernel/OS.h"

#include "ChildProcess.h"
#include "TestFiles.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* SampleScene = "/usr/share/doc/povray/examples/animations/camera2/camera2.pov";
constexpr const char* PovRay = "/usr/bin/povray";
constexpr int32 Frames = 16;

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string Load()
{
    std::string text = testing_support::ReadFile("/proc/loadavg");
    return text.substr(0, text.find(' '));
}

// The runner's command line for the scene in its folder.
FramePool::Launch LaunchOf(const std::string& folder, int32 width, int32 height)
{
    std::string scene = folder + "/camera2.pov";
    std::string fatalLeaf = ".povrayfatal-" + std::to_string(current_process_id()) + "-1.txt";
    FramePool::Launch launch;
    launch.arguments = { PovRay, "+I" + PovRayPathText(scene).value_or(scene), "+W" + std::to_string(width),
        "+H" + std::to_string(height), "+Q9", "+A0.300000", "-P", "-D", "+B", "+GF" + fatalLeaf,
        "+L" + PovRayPathText(folder).value_or(folder), "+FN", "+KFI1", "+KFF" + std::to_string(Frames) };
    launch.folder = folder;
    launch.fatalFile = folder + "/" + fatalLeaf;
    launch.scene = scene;
    return launch;
}

struct Timed {
    double seconds = 0;
    double cpu = 0;
    bool ok = false;
};

// One POV-Ray as a user starts it in the scene's folder: the same options,
// the scene by its name, no fatal-error file; more options after them.
Timed ByHand(const FramePool::Launch& launch, const std::vector<std::string>& more = {})
{
    std::vector<std::string> arguments;
    for (const std::string& argument : launch.arguments) {
        if (argument.starts_with("+I"))
            arguments.push_back("+Icamera2.pov");
        else if (!argument.starts_with("+GF"))
            arguments.push_back(argument);
    }
    arguments.insert(arguments.end(), more.begin(), more.end());
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    team_launch settings;
    settings.working_directory = launch.folder.c_str();
    settings.standard_error_listener = [](const char*, size_t) {};
    auto start = Clock::now();
    thread_id team = load_image(static_cast<int32>(arguments.size()), argv.data(), environ, settings);
    Timed timed;
    status_t status = -1;
    team_usage usage {};
    if (team >= 0 && wait_for_team(team, &status, &usage) == B_OK)
        timed.ok = status == 0;
    timed.seconds = Seconds(Clock::now() - start);
    timed.cpu = double(usage.user_time + usage.kernel_time) / 1e6;
    return timed;
}

struct Pooled : Timed {
    int32 processes = 0;
    int32 threads = 0;
};

// The window, as far as the runner's end goes.
class EndOfRender : public BLooper {
public:
    EndOfRender()
        : BLooper("end of render")
    {
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->what != ZV_RENDER_DONE) {
            BLooper::MessageReceived(message);
            return;
        }
        std::lock_guard guard(m_mutex);
        ++m_ends;
        m_changed.notify_all();
    }

    void WaitForEnds(int count)
    {
        std::unique_lock guard(m_mutex);
        m_changed.wait(guard, [&] { return m_ends >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_ends = 0;
};

double ChildrenCpu()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The render as the program makes it: the runner's Start to its report.
Pooled ThroughTheProgram(const FramePool::Launch& launch, int32 width, int32 height)
{
    FramePoolPlan plan(launch.arguments, FramePoolMachine::ThisComputer());
    auto* window = new EndOfRender;
    window->Run();
    Scenecaster runner;
    runner.SetTarget(window);
    runner.SetFilename(launch.scene.c_str());
    runner.SetWidth(width);
    runner.SetHeight(height);
    runner.SetAnimation(1, Frames);
    // POV-Ray's console text and the runner's trace are not wanted on the
    // terminal here.
    std::fflush(stdout);
    int savedOut = dup(STDOUT_FILENO);
    int savedErr = dup(STDERR_FILENO);
    FILE* quiet = std::fopen("/dev/null", "w");
    dup2(fileno(quiet), STDOUT_FILENO);
    dup2(fileno(quiet), STDERR_FILENO);
    double cpuBefore = ChildrenCpu();
    auto start = Clock::now();
    bool started = runner.Start() == 0;
    if (started)
        window->WaitForEnds(1);
    Pooled timed;
    timed.seconds = Seconds(Clock::now() - start);
    timed.cpu = ChildrenCpu() - cpuBefore;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    std::fclose(quiet);
    timed.ok = started && runner.exitStatus == B_OK;
    timed.processes = plan.Processes();
    timed.threads = plan.ThreadsEach();
    window->Lock();
    window->Quit();
    return timed;
}

std::string FrameName(int32 frame)
{
    return std::string("camera2") + (frame < 10 ? "0" : "") + std::to_string(frame) + ".png";
}

int32 IdenticalFrames(const std::string& a, const std::string& b)
{
    int32 same = 0;
    for (int32 frame = 1; frame <= Frames; ++frame) {
        testing_support::ChildProcess compare(
            { "/usr/bin/compare", "-metric", "AE", a + "/" + FrameName(frame), b + "/" + FrameName(frame), "null:" });
        if (compare.Wait(std::chrono::seconds(60)) == 0)
            ++same;
    }
    return same;
}

// One size, on the processors this program may use now; false when
// something failed.
bool Compare(const fs::path& work, int32 width, int32 height, int rounds, double onePovRayGoal)
{
    system_info machine {};
    get_system_info(&machine);
    int32 cores = machine.usable_cpu_count;
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string alone = (work / ("one POV-Ray " + size + " on " + std::to_string(cores))).string();
    std::string pooled = (work / ("pool " + size + " on " + std::to_string(cores))).string();
    for (const std::string& folder : { alone, pooled }) {
        fs::create_directories(folder);
        fs::copy_file(SampleScene, folder + "/camera2.pov", fs::copy_options::overwrite_existing);
    }
    FramePool::Launch one = LaunchOf(alone, width, height);
    FramePool::Launch many = LaunchOf(pooled, width, height);

    std::vector<double> oneSeconds, oneCpu, poolSeconds, poolCpu, frameSeconds;
    Pooled last;
    for (int round = 0; round < rounds; ++round) {
        Timed byHand = ByHand(one);
        last = ThroughTheProgram(many, width, height);
        Timed frame = ByHand(one, { "+SF1", "+EF1" });
        if (!byHand.ok || !last.ok || !frame.ok) {
            std::printf("bench_frame_pool: a render of %s failed\n", size.c_str());
            return false;
        }
        oneSeconds.push_back(byHand.seconds);
        oneCpu.push_back(byHand.cpu);
        poolSeconds.push_back(last.seconds);
        poolCpu.push_back(last.cpu);
        frameSeconds.push_back(frame.seconds);
    }
    // The frame alone wrote frame 1 again, as the whole run had.
    int32 identical = IdenticalFrames(alone, pooled);

    double limit = Median(oneCpu) / cores;
    double pool = Median(poolSeconds);
    double byHand = Median(oneSeconds);
    double frame = Median(frameSeconds);
    std::printf("%d frames at %s on %d cores:\n", Frames, size.c_str(), cores);
    std::printf("  one POV-Ray +KFI1 +KFF%d by hand: %.2f s (%.1f CPU-s)\n", Frames, byHand, Median(oneCpu));
    std::printf("  the program, a pool of %d processes of +WT%d: %.2f s (%.1f CPU-s)\n", last.processes,
        last.threads, pool, Median(poolCpu));
    std::printf("  the limit, %.1f CPU-s over %d cores: %.2f s; one frame alone: %.2f s\n", Median(oneCpu), cores,
        limit, frame);
    std::printf("  frames pixel-identical to one POV-Ray's: %d of %d\n", identical, Frames);
    std::printf("%s on %d cores: the program against one POV-Ray: %.2fx (goal: at most %.2fx)\n", size.c_str(),
        cores, pool / byHand, onePovRayGoal);
    if (cores > 2) {
        std::printf("%s on %d cores: the program against the limit plus one frame: %.2f s, %.2fx of %.2f s (goal: "
                    "within 1.30x)\n",
            size.c_str(), cores, pool, pool / (limit + frame), limit + frame);
    }
    return identical == Frames;
}

}

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    if (!fs::exists(SampleScene)) {
        std::printf("bench_frame_pool: %s is missing (Debian's povray-examples package)\n", SampleScene);
        return 1;
    }
    // The sample folder is read-only: the scene goes to folders a user
    // might copy it to, with a home for POV-Ray's own settings.
    fs::path work = fs::temp_directory_path() / ("scenecaster-bench-pool-" + std::to_string(getpid()))
        / "Mes Scènes" / "camera2 été";
    fs::create_directories(work / "home");
    setenv("HOME", (work / "home").c_str(), 1);

    std::printf("camera2.pov, %d frames, quality 9, anti-aliasing 0.3; load %s at the start\n", Frames, Load().c_str());
    bool ok = Compare(work, 320, 240, rounds, 0.35) && Compare(work, 1280, 960, rounds, 0.45);

    // Two cores, as the CI machine has: the pool must be no slower.
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(0, &two);
    CPU_SET(1, &two);
    if (ok && sched_setaffinity(0, sizeof two, &two) == 0)
        ok = Compare(work, 320, 240, rounds, 1.0) && Compare(work, 1280, 960, rounds, 1.0);
    std::printf("load %s at the end\n", Load().c_str());

    std::error_code error;
    fs::remove_all(work.parent_path().parent_path(), error);
    return ok ? 0 : 1;
}
