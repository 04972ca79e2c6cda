// The whole-process cost of a render through the runner, from the start
// request to ZV_RENDER_DONE at the target, measured in the same run as the
// same POV-Ray command line started directly with posix_spawn and waitpid.
// POV-Ray's own time dominates both; the difference is the runner's price.
#include "base/Messages.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "render/Scenecaster.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Both benchmarks render one small scene eight times and wait for each render to end before the
// next begins. RenderThroughTheRunner starts a Scenecaster and waits on the DoneSignal looper it
// targets; RenderDirectly spawns POV-Ray itself and reaps the child. They share the scene file and
// environment of one Stage, and each holds a Quiet while it runs. ComparingReporter keeps their
// times by function name, and main() compares the two.
constexpr int Width = 64;
constexpr int Height = 48;

const char* const Scene = R"(
camera { location <0, 0, -3> look_at 0 }
light_source { <2, 4, -3> color rgb 1 }
sphere { 0, 1 pigment { color rgb <0.6, 0.8, 1> } finish { phong 0.8 } }
)";

// A scene folder of the run's own, which is also POV-Ray's home folder, so
// the user's own POV-Ray configuration plays no part.
struct Stage {
    Stage()
    {
        char pattern[] = "/tmp/scenecaster-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        scene = folder + "/bench.pov";
        if (FILE* file = std::fopen(scene.c_str(), "w")) {
            std::fputs(Scene, file);
            std::fclose(file);
        }
        setenv("HOME", folder.c_str(), 1);
        setenv("PATH", "/usr/bin:/bin", 1);
    }
    ~Stage()
    {
        std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    }
    std::string folder;
    std::string scene;
};

// The stage is made on the first call, so HOME and PATH change only once a benchmark runs, and
// both benchmarks get the same folder.
Stage& TheStage()
{
    static Stage stage;
    return stage;
}

// Sends POV-Ray's banner and the runner's trace into /dev/null while a
// benchmark runs, for both contenders alike, and brings them back for the
// report.
class Quiet {
public:
    Quiet()
    {
        // Text still in the stdio buffers belongs to the old outputs, so it is flushed before the
        // descriptors change. The swap is on the descriptors, which child processes inherit, and
        // so covers POV-Ray as well.
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut = dup(STDOUT_FILENO);
        savedErr = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~Quiet()
    {
        // What was printed meanwhile must leave the buffers while they still lead to /dev/null, or
        // it would turn up in the report.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut, STDOUT_FILENO);
        dup2(savedErr, STDERR_FILENO);
        close(savedOut);
        close(savedErr);
    }

private:
    int savedOut;
    int savedErr;
};

class DoneSignal : public BLooper {
public:
    void MessageReceived(BMessage* message) override
    {
        if (message->what != ZV_RENDER_DONE)
            return BLooper::MessageReceived(message);
        std::lock_guard guard(mutex);
        ++done;
        changed.notify_all();
    }
    void WaitFor(int count)
    {
        std::unique_lock guard(mutex);
        // done only grows, and comparing with >= lets a message that came before this call count
        // too.
        changed.wait(guard, [&] { return done >= count; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
};

void RenderThroughTheRunner(benchmark::State& state)
{
    Stage& stage = TheStage();
    Quiet quiet;
    auto* signal = new DoneSignal;
    signal->Run();
    {
        // The inner block ends the runner before its target looper is quit, so the target outlives
        // the runner.
        Scenecaster runner;
        runner.SetTarget(signal);
        runner.SetFilename(stage.scene.c_str());
        runner.SetWidth(Width);
        runner.SetHeight(Height);
        int renders = 0;
        for (auto _ : state) {
            if (runner.Start() != 0) {
                state.SkipWithError("the runner did not start");
                break;
            }
            // The count covers all renders so far: the first waits for 1, the eighth for 8.
            // exitStatus is read only after that message.
            signal->WaitFor(++renders);
            if (runner.exitStatus != 0) {
                state.SkipWithError("POV-Ray failed");
                break;
            }
        }
    }
    signal->Lock();
    signal->Quit();
}

void RenderDirectly(benchmark::State& state)
{
    Stage& stage = TheStage();
    Quiet quiet;
    std::vector<std::string> arguments = { "/usr/bin/povray", "+I" + stage.scene, "+W" + std::to_string(Width),
        "+H" + std::to_string(Height), "+Q9", "+A0.300000", "-P", "-D", "+B", "+GFpovrayfatal.txt",
        "+L" + stage.folder, "+FN" };
    // Holds pointers into the strings of arguments, which must therefore stay unchanged while the
    // loop spawns; posix_spawn() needs the null pointer at the end to find the end of the list.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, stage.folder.c_str());
        pid_t pid;
        int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // The order matters: pid is only meaningful if the spawn worked, and status only if
        // waitpid() returned that child. A POV-Ray ended by a signal fails WIFEXITED and counts as
        // an error.
        if (failed != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("POV-Ray failed");
            break;
        }
    }
}

// Keeps each benchmark's mean real time per render, for the comparison.
class ComparingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.iterations > 0 && !run.error_occurred)
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime() * 1e-9;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}

// Real time is needed because the rendering happens in a child process, whose work the benchmark
// thread's CPU time does not show.
BENCHMARK(RenderDirectly)->UseRealTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderThroughTheRunner)->UseRealTime()->Iterations(8)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto direct = reporter.seconds.find("RenderDirectly");
    auto runner = reporter.seconds.find("RenderThroughTheRunner");
    // With either figure missing, as when a filter left a benchmark out or a render failed, no
    // comparison is printed.
    if (direct != reporter.seconds.end() && runner != reporter.seconds.end() && direct->second > 0) {
        double ratio = runner->second / direct->second;
        double overhead = (runner->second - direct->second) * 1e3;
        bool met = runner->second <= 1.01 * direct->second + 0.020;
        std::printf("render through the runner vs direct povray: %.3fx, %+.1f ms per render "
                    "(goal <= 1.01x + 20 ms: %s)\n",
            ratio, overhead, met ? "met" : "missed");
    }
    benchmark::Shutdown();
    return 0;
}
