// A render on a Slurm cluster against the same render on this computer,
// both through the runner as the window drives it: a 16-frame 640x480
// animation of one of Debian's sample scenes (povray-examples), on 4 tasks
// of 4 CPUs each (one to a node of the test cluster's four), against this
// computer with all its cores; the time from Render to the first task
// running; and the gathering step's overhead, from the last task's POV-Ray
// ending to the window being told that the frames have landed. The nodes
// of the test cluster share this computer's cores, so the job cannot be
// faster than a render here; what it adds is the figure to watch.
//
// Runs against the cluster SLURM_CONF names, or starts a private one as the
// cluster tests do (as root). bench_cluster [rounds] [scene]
#include "base/Messages.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "cluster/SlurmEngine.h"
#include "render/Scenecaster.h"

#include "SlurmCluster.h"
#include "TestFiles.h"

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <thread>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* SampleScene = "/usr/share/povray-3.7/scenes/animations/camera2/camera2.pov";

class Window : public BLooper {
public:
    Window()
        : BLooper("bench window")
    {
    }

    void MessageReceived(BMessage* message) override
    {
        std::lock_guard guard(m_mutex);
        if (message->what == ZV_RENDER_PROGRESS) {
            int32 running = 0;
            int32 done = 0;
            message->FindInt32(ZV_FIELD_TASKS_RUNNING, &running);
            message->FindInt32(ZV_FIELD_TASKS_DONE, &done);
            if ((running > 0 || done > 0) && !m_firstRunning)
                m_firstRunning = Clock::now();
        } else if (message->what == ZV_RENDER_DONE) {
            m_done = Clock::now();
        }
        m_changed.notify_all();
    }

    void Forget()
    {
        std::lock_guard guard(m_mutex);
        m_firstRunning.reset();
        m_done.reset();
    }

    Clock::time_point WaitForDone()
    {
        std::unique_lock guard(m_mutex);
        m_changed.wait(guard, [this] { return m_done.has_value(); });
        return *m_done;
    }

    std::optional<Clock::time_point> FirstRunning()
    {
        std::lock_guard guard(m_mutex);
        return m_firstRunning;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Clock::time_point> m_firstRunning;
    std::optional<Clock::time_point> m_done;
};

// Whether a POV-Ray of a cluster job runs: one whose command line names a
// job's folder in folder.
bool JobPovRayRuns(const std::string& folder)
{
    DIR* processes = opendir("/proc");
    if (processes == nullptr)
        return false;
    bool found = false;
    while (dirent* entry = readdir(processes)) {
        if (std::atoi(entry->d_name) <= 0)
            continue;
        // ReadFile, since a process that ends while it is read makes a
        // stream iterator throw.
        std::string line = testing_support::ReadFile(std::string("/proc/") + entry->d_name + "/cmdline");
        // Only this benchmark's: other programs may render on the same
        // machine, on clusters of their own.
        if (line.find("povray") != std::string::npos && line.find(".scenecaster-job-") != std::string::npos
            && line.find(folder) != std::string::npos) {
            found = true;
            break;
        }
    }
    closedir(processes);
    return found;
}

// Looks every 10 ms, from its start, for the POV-Rays of a job: when Slurm
// really started the first task, which the runner learns only at its next
// look, and when the last one ended.
class PovRayWatch {
public:
    explicit PovRayWatch(std::string folder)
        : m_thread([this, folder] {
            while (!m_stop) {
                bool runs = JobPovRayRuns(folder);
                auto now = Clock::now();
                {
                    std::lock_guard guard(m_mutex);
                    if (runs && !m_first)
                        m_first = now;
                    if (runs)
                        m_last = now;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        })
    {
    }
    ~PovRayWatch() { Stop(); }
    // Stops looking; when a POV-Ray was first and last seen.
    std::pair<std::optional<Clock::time_point>, std::optional<Clock::time_point>> Seen()
    {
        Stop();
        std::lock_guard guard(m_mutex);
        return { m_first, m_last };
    }

private:
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::atomic<bool> m_stop { false };
    std::mutex m_mutex;
    std::optional<Clock::time_point> m_first;
    std::optional<Clock::time_point> m_last;
    std::thread m_thread;
};

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::string sample = argc > 2 ? argv[2] : SampleScene;
    if (!fs::exists(sample)) {
        std::printf("bench_cluster: %s is missing (Debian's povray-examples package)\n", sample.c_str());
        return 1;
    }
    auto& cluster = testing_support::SlurmCluster::Get();
    if (!cluster.Ready()) {
        std::printf("bench_cluster: no Slurm cluster: %s\n", cluster.Problem().c_str());
        return 1;
    }

    // The sample folder is read-only: the scene goes to a folder of its own,
    // as a user would copy it, with a home for POV-Ray's own settings.
    fs::path work = fs::temp_directory_path() / ("scenecaster-bench-cluster-" + std::to_string(getpid()));
    fs::create_directories(work / "home");
    fs::create_directories(work / "here");
    fs::create_directories(work / "cluster");
    fs::copy(fs::path(sample).parent_path(), work / "scene", fs::copy_options::recursive);
    setenv("HOME", (work / "home").c_str(), 1);
    std::string scene = (work / "scene" / fs::path(sample).filename()).string();

    auto* window = new Window;
    window->Run();
    {
        Scenecaster runner;
        auto slurm = std::make_shared<SlurmEngine>();
        runner.SetEngine(RenderOn::SlurmCluster, slurm);
        runner.SetTarget(window);
        runner.SetFilename(scene.c_str());
        runner.SetWidth(640);
        runner.SetHeight(480);
        runner.SetAnimation(1, 16);
        slurm->SetTasks(4);
        slurm->SetGatherer(SCENECASTER_GATHERER);
        slurm->SetRecordFolder((work / "records").c_str());

        std::vector<double> here;
        std::vector<double> onCluster;
        std::vector<double> firstRunning;
        std::vector<double> firstPovRay;
        std::vector<double> gathering;
        for (int round = 0; round < rounds; ++round) {
            for (bool onTheCluster : { false, true }) {
                runner.SetRenderOn(onTheCluster ? RenderOn::SlurmCluster : RenderOn::ThisComputer);
                // This computer with all its cores; each task with 4 CPUs.
                runner.SetThreads(onTheCluster ? 4 : 0);
                runner.SetOutputFolder((work / (onTheCluster ? "cluster" : "here")).c_str());
                window->Forget();
                std::optional<PovRayWatch> watch;
                if (onTheCluster)
                    watch.emplace(work.string());
                auto start = Clock::now();
                if (runner.Start() != 0) {
                    std::printf("bench_cluster: the render could not be started\n");
                    return 1;
                }
                auto end = window->WaitForDone();
                if (runner.exitStatus != B_OK) {
                    std::printf("bench_cluster: the render failed: %s\n", runner.GetLastErrorMsg().c_str());
                    return 1;
                }
                (onTheCluster ? onCluster : here).push_back(Seconds(end - start));
                if (onTheCluster && window->FirstRunning())
                    firstRunning.push_back(Seconds(*window->FirstRunning() - start));
                if (onTheCluster) {
                    auto [first, last] = watch->Seen();
                    firstPovRay.push_back(first ? Seconds(*first - start) : -1.0);
                    gathering.push_back(last ? Seconds(end - *last) : -1.0);
                }
            }
        }
        std::printf("%d rounds of a 16-frame 640x480 animation of %s: this computer with all cores against 4 tasks of "
                    "4 CPUs\n",
            rounds, fs::path(sample).filename().c_str());
        for (int round = 0; round < rounds; ++round)
            std::printf("  round %d: this computer %.2f s, cluster %.2f s, first task's POV-Ray after %.2f s, "
                        "reported running after %.2f s, last POV-Ray's end to the frames landed %.2f s\n",
                round + 1, here[size_t(round)], onCluster[size_t(round)], firstPovRay[size_t(round)],
                size_t(round) < firstRunning.size() ? firstRunning[size_t(round)] : -1.0, gathering[size_t(round)]);
        double overhead = Median(onCluster) - Median(here);
        std::printf("this computer: median %.2f s; cluster: median %.2f s (%+.2f s)\n", Median(here),
            Median(onCluster), overhead);
        // Slurm schedules once a second (bf_interval=1, the least it takes),
        // and the runner looks once a second.
        std::printf("Render to the first task running: median %.2f s, in the window %.2f s (goal: under 1 s plus "
                    "Slurm's scheduling interval of 1 s, 2.00 s)\n",
            Median(firstPovRay), Median(firstRunning));
        std::printf("Gathering step (Slurm starting it, the gatherer, the runner's next look): median %.2f s\n",
            Median(gathering));
    }
    window->Lock();
    window->Quit();
    std::error_code error;
    fs::remove_all(work, error);
    return 0;
}
