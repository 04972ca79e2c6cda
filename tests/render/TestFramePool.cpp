// An animation rendered by a pool of real POV-Rays, driven as the runner
// drives it: the same frames, names and pixels as one POV-Ray's own loop, a
// Stop that leaves nothing running, the words of a failed frame, and the
// size of the pool from the Threads choice and the memory.
#include "render/FramePool.h"
#include "render/FramePoolPlan.h"
#include "povray/PovRayText.h"

#include "kit/kernel/OS.h"

#include "ChildProcess.h"
#include "PoolTesting.h"
#include "RunFiles.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>

using namespace pool_testing;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

const char* const PovRay = "/usr/bin/povray";
const char* const Camera2 = "/usr/share/doc/povray/examples/animations/camera2/camera2.pov";

// Fails only at frame 7, at its fifth line.
const char* const FailingAtSeven = R"(#version 3.7;
camera { location <0, 1, -4> look_at 0 }
light_source { <2, 4, -3> color rgb 1 }
#if (frame_number = 7)
  #error "Frame seven is broken."
#end
sphere { 0, 1 pigment { rgb <clock, 0.5, 1> } }
)";

// Folders as a user has them: deep, with blanks and a letter beyond ASCII.
class UserFolders {
public:
    UserFolders()
        : m_base(m_root / "Mes Scènes/Animations été 2024")
    {
        mkdir((m_root / "Mes Scènes").c_str(), 0755);
        mkdir(m_base.c_str(), 0755);
    }

    // A folder of the scene's own.
    std::string Folder(const std::string& name) const
    {
        std::string folder = m_base + "/" + name;
        mkdir(folder.c_str(), 0755);
        return folder;
    }

private:
    TemporaryFolder m_root;
    std::string m_base;
};

std::string Quoted(const std::string& path)
{
    return PovRayPathText(path).value_or(path);
}

// The runner's command line for the scene: its twelve arguments, the
// further options, and the animation's frames.
FramePool::Launch LaunchOf(const std::string& scene, int32 width, int32 height, int32 first, int32 last,
    const std::vector<std::string>& further = {})
{
    std::string folder = scene.substr(0, scene.rfind('/'));
    std::string fatalLeaf = ".povrayfatal-" + std::to_string(current_process_id()) + "-1.txt";
    FramePool::Launch launch;
    launch.arguments = { PovRay, "+I" + Quoted(scene), "+W" + std::to_string(width), "+H" + std::to_string(height),
        "+Q9", "+A0.300000", "-P", "-D", "+B", "+GF" + fatalLeaf, "+L" + Quoted(folder), "+FN" };
    launch.arguments.insert(launch.arguments.end(), further.begin(), further.end());
    launch.arguments.push_back("+KFI" + std::to_string(first));
    launch.arguments.push_back("+KFF" + std::to_string(last));
    launch.folder = folder;
    launch.fatalFile = folder + "/" + fatalLeaf;
    launch.scene = scene;
    return launch;
}

// One POV-Ray with the same command line, started by hand in its folder:
// given the scene by its name (it opens no path with a byte beyond ASCII),
// and without a fatal-error file, which POV-Ray leaves, empty, also when
// all went well.
int RenderWithOnePovRay(const FramePool::Launch& launch)
{
    std::vector<std::string> argv = { "/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", launch.folder };
    for (const std::string& argument : launch.arguments) {
        if (argument == "+I" + Quoted(launch.scene))
            argv.push_back("+I" + launch.scene.substr(launch.scene.rfind('/') + 1));
        else if (!argument.starts_with("+GF"))
            argv.push_back(argument);
    }
    testing_support::ChildProcess povray(argv);
    return povray.Wait(std::chrono::seconds(120));
}

// "0" when the two images have the same pixels, as ImageMagick decodes them.
std::string DifferingPixels(const std::string& a, const std::string& b)
{
    testing_support::ChildProcess compare({ "/usr/bin/compare", "-metric", "AE", a, b, "null:" });
    int status = compare.Wait(std::chrono::seconds(30));
    compare.WaitForStreamsToClose();
    return status == 2 ? "compare failed: " + compare.Errors() : compare.Errors();
}

std::string FrameName(int32 frame)
{
    return std::string("camera2") + (frame < 10 ? "0" : "") + std::to_string(frame) + ".png";
}

// Every entry of the folder, hidden ones too.
std::set<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> entries = testing_support::EntriesOf(folder);
    return { entries.begin(), entries.end() };
}

std::vector<std::string> FatalFilesIn(const std::string& folder)
{
    std::vector<std::string> found;
    for (const std::string& entry : testing_support::EntriesOf(folder)) {
        if (entry.starts_with(".povrayfatal"))
            found.push_back(entry);
    }
    return found;
}

// Looks, every millisecond, at the POV-Rays running in a folder: how many
// at most at once, and the command line of each.
class PovRayWatch {
public:
    explicit PovRayWatch(std::string folder)
        : m_folder(std::move(folder))
        , m_thread([this] { Watch(); })
    {
    }
    ~PovRayWatch() { Stop(); }
    PovRayWatch(const PovRayWatch&) = delete;
    PovRayWatch& operator=(const PovRayWatch&) = delete;

    int MostAtOnce()
    {
        Stop();
        return m_most;
    }
    // The command lines seen, the arguments parted by blanks.
    std::vector<std::string> CommandLines()
    {
        Stop();
        std::vector<std::string> lines;
        for (const auto& [pid, line] : m_lines)
            lines.push_back(line);
        return lines;
    }

private:
    void Watch()
    {
        while (!m_stop) {
            std::vector<int> running = testing_support::ProcessesIn(PovRay, m_folder);
            m_most = std::max(m_most.load(), int(running.size()));
            for (int pid : running) {
                std::string line = testing_support::ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
                std::replace(line.begin(), line.end(), '\0', ' ');
                std::lock_guard guard(m_mutex);
                if (!line.empty())
                    m_lines.emplace(pid, line);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::string m_folder;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_most { 0 };
    std::mutex m_mutex;
    std::map<int, std::string> m_lines;
    std::thread m_thread;
};

// The words of a command line, parted by blanks.
bool HasWord(const std::string& line, const std::string& word)
{
    return (" " + line + " ").find(" " + word + " ") != std::string::npos;
}

}

TEST(FramePool, SixteenFramesGiveTheSameFilesNamesAndPixelsAsOnePovRay)
{
    Watchdog watchdog("pool against one POV-Ray", std::chrono::seconds(170));
    UserFolders folders;
    std::string alone = folders.Folder("one POV-Ray");
    std::string pooled = folders.Folder("pool");
    for (const std::string& folder : { alone, pooled })
        testing_support::WriteFile(folder + "/camera2.pov", testing_support::ReadFile(Camera2));

    FramePool::Launch reference = LaunchOf(alone + "/camera2.pov", 160, 120, 1, 16);
    ASSERT_EQ(RenderWithOnePovRay(reference), 0);

    FramePool::Launch launch = LaunchOf(pooled + "/camera2.pov", 160, 120, 1, 16);
    FramePoolPlan plan(launch.arguments, FramePoolMachine::ThisComputer());
    ASSERT_TRUE(FramePoolPlan::CanSplit(launch.arguments));
    // A user renders the same animation again, over the frames of the first
    // time: both times give POV-Ray's own frames, and leave nothing else.
    for (int time = 1; time <= 2; ++time) {
        Recording recording;
        PovRayWatch watch(pooled);
        FramePool pool(plan, launch, recording->Address());
        FramePool::Result result = pool.Run();
        // Each run of the plan went to a process of its own, with the plan's
        // threads, and no more ran at once than the plan has processes.
        std::multiset<std::string> seen;
        for (const std::string& line : watch.CommandLines()) {
            EXPECT_TRUE(HasWord(line, "+WT" + std::to_string(plan.ThreadsEach()))) << line;
            EXPECT_TRUE(HasWord(line, "+KFI1") && HasWord(line, "+KFF16")) << line;
            size_t start = line.find("+SF");
            seen.insert(start == std::string::npos ? line : line.substr(start));
        }
        // (A machine of one core renders them in one run, without +SF/+EF.)
        std::multiset<std::string> planned;
        for (const FrameRun& run : plan.Runs())
            planned.insert("+SF" + std::to_string(run.first) + " +EF" + std::to_string(run.last) + " ");
        if (!plan.OneRun()) {
            EXPECT_EQ(seen, planned);
        }
        EXPECT_LE(watch.MostAtOnce(), plan.Processes());
        EXPECT_EQ(result.status, B_OK) << result.fatalText;
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.framesDone, 16);
        EXPECT_GT(result.processorTime, 0);
        EXPECT_EQ(Entries(pooled), Entries(alone)) << "time " << time;
        for (int32 frame = 1; frame <= 16; ++frame) {
            EXPECT_EQ(DifferingPixels(alone + "/" + FrameName(frame), pooled + "/" + FrameName(frame)), "0")
                << FrameName(frame) << ", time " << time;
        }

        // The window's line fills once, to its end, over all frames, and
        // "Frame n of 16" counts the frames done.
        std::vector<Report> reports = recording->Reports();
        ASSERT_FALSE(reports.empty());
        for (size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].frames, 16);
            if (i > 0) {
                EXPECT_GE(reports[i].Filled(), reports[i - 1].Filled()) << i;
                EXPECT_GE(reports[i].frame, reports[i - 1].frame) << i;
            }
        }
        EXPECT_EQ(reports.back().frame, 16);
        EXPECT_EQ(reports.back().percent, 100);
        EXPECT_DOUBLE_EQ(reports.back().Filled(), 1.0);
    }
}

TEST(FramePool, StopEndsEveryProcessAtOnceAndLeavesNoPovRayOrFatalFile)
{
    Watchdog watchdog("stopping a pool", std::chrono::seconds(120));
    UserFolders folders;
    std::string folder = folders.Folder("slow");
    std::string scene = testing_support::WriteScene(folder, "slow.pov", testing_support::SlowScene);
    FramePool::Launch launch = LaunchOf(scene, 320, 240, 1, 16);
    FramePoolPlan plan(launch.arguments, FramePoolMachine::ThisComputer());
    ASSERT_GE(plan.Processes(), 2);

    // Stopped before it runs, it starts nothing.
    {
        FramePool early(plan, launch, {});
        early.Stop();
        PovRayWatch watch(folder);
        EXPECT_TRUE(early.Run().stopped);
        EXPECT_EQ(watch.MostAtOnce(), 0);
    }

    FramePool pool(plan, launch, {});
    FramePool::Result result;
    std::atomic<bool> ended { false };
    std::thread summoner([&] {
        result = pool.Run();
        ended = true;
    });
    // Every process of the pool renders, and has made its fatal-error file,
    // before the stop.
    testing_support::WaitUntil([&] {
        return int(testing_support::ProcessesIn(PovRay, folder).size()) == plan.Processes()
            && int(FatalFilesIn(folder).size()) == plan.Processes();
    });
    pool.Stop();
    summoner.join();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(testing_support::ProcessesIn(PovRay, folder).empty());
    EXPECT_EQ(FatalFilesIn(folder), std::vector<std::string>());
}

TEST(FramePool, AFailedFrameBringsItsWordsAndTheOtherFramesAreKept)
{
    Watchdog watchdog("a frame that fails", std::chrono::seconds(120));
    UserFolders folders;
    std::string folder = folders.Folder("failing");
    std::string scene = testing_support::WriteScene(folder, "failing.pov", FailingAtSeven);
    FramePool::Launch launch = LaunchOf(scene, 64, 48, 1, 16);
    FramePoolPlan plan(launch.arguments, FramePoolMachine::ThisComputer());

    FramePool pool(plan, launch, {});
    FramePool::Result result = pool.Run();
    EXPECT_NE(result.status, B_OK);
    EXPECT_TRUE(result.launched);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.failedFrame, 7);
    // POV-Ray's words, naming the place, without its banners.
    EXPECT_NE(result.fatalText.find("Frame seven is broken."), std::string::npos) << result.fatalText;
    EXPECT_NE(result.fatalText.find("File: failing.pov  Line: 5"), std::string::npos) << result.fatalText;
    EXPECT_EQ(result.fatalText.find("Appending"), std::string::npos) << result.fatalText;
    ASSERT_TRUE(result.console);
    // POV-Ray's console breaks its lines at 80 columns.
    EXPECT_NE(result.console->Tail().find("Parse halted by #error directive"), std::string::npos)
        << result.console->Tail();

    // Every frame but those of frame 7's run from 7 on is there: the other
    // processes finished their runs.
    for (const FrameRun& run : plan.Runs()) {
        for (int32 frame = run.first; frame <= run.last; ++frame) {
            bool lost = run.first <= 7 && 7 <= run.last && frame >= 7;
            std::string image = folder + "/failing" + (frame < 10 ? "0" : "") + std::to_string(frame) + ".png";
            EXPECT_EQ(testing_support::Exists(image), !lost) << image;
        }
    }
    EXPECT_EQ(FatalFilesIn(folder), std::vector<std::string>());
}

TEST(FramePool, ThreadsOneRunsOneProcessWithOneThread)
{
    Watchdog watchdog("threads 1", std::chrono::seconds(120));
    UserFolders folders;
    std::string folder = folders.Folder("one thread");
    testing_support::WriteFile(folder + "/camera2.pov", testing_support::ReadFile(Camera2));
    FramePool::Launch launch = LaunchOf(folder + "/camera2.pov", 80, 60, 1, 8, { "+WT1" });
    FramePoolPlan plan(launch.arguments, FramePoolMachine::ThisComputer());
    EXPECT_EQ(plan.Processes(), 1);
    EXPECT_EQ(plan.ThreadsEach(), 1);

    PovRayWatch watch(folder);
    FramePool pool(plan, launch, {});
    FramePool::Result result = pool.Run();
    EXPECT_EQ(result.status, B_OK) << result.fatalText;
    EXPECT_EQ(watch.MostAtOnce(), 1);
    std::vector<std::string> lines = watch.CommandLines();
    ASSERT_EQ(lines.size(), 1u);
    // POV-Ray's own loop over all the frames, with one thread.
    EXPECT_TRUE(HasWord(lines[0], "+WT1")) << lines[0];
    EXPECT_TRUE(HasWord(lines[0], "+KFI1")) << lines[0];
    EXPECT_EQ(lines[0].find("+SF"), std::string::npos) << lines[0];
    for (int32 frame = 1; frame <= 8; ++frame)
        EXPECT_TRUE(testing_support::Exists(folder + "/camera2" + std::to_string(frame) + ".png")) << frame;
}

TEST(FramePool, AMemoryNeedLargerThanTheMachinesKeepsThePoolSmall)
{
    Watchdog watchdog("memory", std::chrono::seconds(120));
    UserFolders folders;
    std::string folder = folders.Folder("memory");
    testing_support::WriteFile(folder + "/camera2.pov", testing_support::ReadFile(Camera2));
    FramePool::Launch launch = LaunchOf(folder + "/camera2.pov", 80, 60, 1, 8);
    FramePoolMachine machine = FramePoolMachine::ThisComputer();
    ASSERT_GT(machine.availableMemory, 0);

    // A stand-in for POV-Ray's need of a scene larger than the memory.
    FramePoolPlan plan(launch.arguments, machine, machine.availableMemory + (int64(1) << 30));
    EXPECT_EQ(plan.Processes(), 1);
    EXPECT_EQ(plan.ThreadsEach(), machine.cores);

    PovRayWatch watch(folder);
    FramePool pool(plan, launch, {});
    FramePool::Result result = pool.Run();
    EXPECT_EQ(result.status, B_OK) << result.fatalText;
    EXPECT_EQ(result.framesDone, 8);
    EXPECT_EQ(watch.MostAtOnce(), 1);
    std::vector<std::string> lines = watch.CommandLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(HasWord(lines[0], "+WT" + std::to_string(machine.cores))) << lines[0];
}

TEST(FramePool, APovRayThatCannotBeStartedEndsThePoolWithWhy)
{
    Watchdog watchdog("no POV-Ray", std::chrono::seconds(60));
    UserFolders folders;
    std::string folder = folders.Folder("missing");
    testing_support::WriteFile(folder + "/camera2.pov", testing_support::ReadFile(Camera2));
    FramePool::Launch launch = LaunchOf(folder + "/camera2.pov", 80, 60, 1, 16);
    launch.arguments[0] = folder + "/no povray here";
    FramePoolPlan plan(launch.arguments, FramePoolMachine::ThisComputer());

    FramePool pool(plan, launch, {});
    FramePool::Result result = pool.Run();
    EXPECT_FALSE(result.launched);
    EXPECT_EQ(result.status, B_ENTRY_NOT_FOUND);
    EXPECT_EQ(result.framesDone, 0);
    EXPECT_EQ(Entries(folder), std::set<std::string> { "camera2.pov" });
}
