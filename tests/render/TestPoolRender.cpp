// An animation the runner renders on this computer, with the real POV-Ray:
// a pool of POV-Rays over its frames, ended as one render. One report at the
// end, Stop! that leaves no POV-Ray and no fatal-error file, the frames of
// the user's own choices left to one POV-Ray, and a quit that keeps the
// render going to its last frame.
#include "render/FramePoolPlan.h"
#include "render/Scenecaster.h"

#include "kit/kernel/OS.h"

#include "CapturedOutput.h"
#include "RenderTesting.h"
#include "RunFiles.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using namespace render_testing;
using testing_support::Exists;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

const char* const PovRay = "/usr/bin/povray";
const char* const Camera2 = "/usr/share/doc/povray/examples/animations/camera2/camera2.pov";

// The scene in a folder of its own, as a user keeps one: deep, with a blank
// and a letter beyond ASCII (the tests' TMPDIR holds more of them).
class PoolRender : public testing::Test {
protected:
    std::string Folder(const std::string& name)
    {
        std::string folder = root / ("Animations été/" + name);
        mkdir((root / "Animations été").c_str(), 0755);
        mkdir(folder.c_str(), 0755);
        return folder;
    }

    std::string Camera2In(const std::string& folder)
    {
        testing_support::WriteFile(folder + "/camera2.pov", testing_support::ReadFile(Camera2));
        return folder + "/camera2.pov";
    }

    // The runner's arguments, as a pool would plan them.
    static std::vector<std::string> Options(int32 width, int32 height, int32 first, int32 last, int32 threads = 0)
    {
        std::vector<std::string> options = { PovRay, "+W" + std::to_string(width), "+H" + std::to_string(height), "-D",
            "+KFI" + std::to_string(first), "+KFF" + std::to_string(last) };
        if (threads > 0)
            options.push_back("+WT" + std::to_string(threads));
        return options;
    }

    static std::string Frame(const std::string& folder, const std::string& stem, int32 frame, int32 digits)
    {
        std::string number = std::to_string(frame);
        number.insert(0, static_cast<size_t>(std::max<int32>(0, digits - int32(number.size()))), '0');
        return folder + "/" + stem + number + ".png";
    }

    static std::vector<std::string> FatalFilesIn(const std::string& folder)
    {
        std::vector<std::string> found;
        for (const std::string& entry : testing_support::EntriesOf(folder)) {
            if (entry.starts_with(".povrayfatal"))
                found.push_back(entry);
        }
        return found;
    }

    TemporaryFolder root;
};

}

TEST_F(PoolRender, AnAnimationIsOneRenderOfEveryFrameReportedOnceAtItsEnd)
{
    Watchdog watchdog("a pool's render", std::chrono::seconds(120));
    std::string folder = Folder("sixteen");
    std::string scene = Camera2In(folder);
    ASSERT_GT(FramePoolPlan(Options(160, 120, 1, 16), FramePoolMachine::ThisComputer()).Processes(), 1)
        << "a machine of one core renders it with one POV-Ray";

    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    runner.SetWidth(160);
    runner.SetHeight(120);
    runner.SetAnimation(1, 16);
    Listening listening(runner);
    testing_support::Captured([&] {
        ASSERT_EQ(runner.Start(), 0);
        EXPECT_EQ(listening->WaitForReports(1), std::vector<status_t> { B_OK });
    });
    for (int32 frame = 1; frame <= 16; ++frame) {
        ImageSize size = PngSize(Frame(folder, "camera2", frame, 2));
        EXPECT_EQ(size.width, 160u) << frame;
        EXPECT_EQ(size.height, 120u) << frame;
    }
    // The last frame is the one the panel shows; the frames done are counted
    // across the pool, up to the last.
    EXPECT_EQ(runner.GetLastImage(), Frame(folder, "camera2", 16, 2));
    std::vector<std::string> frames = listening->FramesReported();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), "16 of 16");
    EXPECT_EQ(FatalFilesIn(folder), std::vector<std::string>());
    EXPECT_FALSE(Exists(folder + "/camera2.pov-state"));
    // Nothing more comes of it.
    EXPECT_EQ(listening->ReportsSoFar().size(), 1u);
}

TEST_F(PoolRender, StopEndsEveryPovRayOfThePoolAtOnceAndLeavesNoFatalFileNorAReport)
{
    Watchdog watchdog("stopping a pool's render", std::chrono::seconds(120));
    std::string folder = Folder("slow");
    std::string scene = testing_support::WriteScene(folder, "slow.pov", testing_support::SlowScene);
    int32 processes = FramePoolPlan(Options(320, 240, 1, 16), FramePoolMachine::ThisComputer()).Processes();
    ASSERT_GT(processes, 1);

    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    runner.SetWidth(320);
    runner.SetHeight(240);
    runner.SetAnimation(1, 16);
    Listening listening(runner);
    testing_support::Captured([&] {
        ASSERT_EQ(runner.Start(), 0);
        // Every POV-Ray of the pool renders before the stop.
        WaitUntil([&] { return int(ProcessesIn(PovRay, folder).size()) == processes; });
        runner.Stop();
        WaitUntil([&] { return ProcessesIn(PovRay, folder).empty() && FatalFilesIn(folder).empty(); });
        // A render started after it is reported, and only it.
        runner.SetFilename(testing_support::WriteScene(folder, "glass.pov", testing_support::GlassScene).c_str());
        runner.SetStillImage();
        runner.SetWidth(16);
        runner.SetHeight(12);
        ASSERT_EQ(runner.Start(), 0);
        EXPECT_EQ(listening->WaitForReports(1).size(), 1u);
    });
    EXPECT_EQ(runner.exitStatus, B_OK);
    EXPECT_EQ(listening->ReportsSoFar().size(), 1u);
    EXPECT_EQ(FatalFilesIn(folder), std::vector<std::string>());
}

TEST_F(PoolRender, FramesOfTheUsersOwnChoosingGoToOnePovRay)
{
    Watchdog watchdog("one POV-Ray", std::chrono::seconds(120));
    struct Case {
        const char* what;
        std::string words;
    };
    for (const Case& given : { Case { "a subset of the frames", "+SF2 +EF5" }, Case { "an INI file", "more.ini" } }) {
        SCOPED_TRACE(given.what);
        std::string folder = Folder(given.what);
        std::string scene = Camera2In(folder);
        testing_support::WriteFile(folder + "/more.ini", "Subset_Start_Frame=2\nSubset_End_Frame=5\n");
        Scenecaster runner;
        runner.SetFilename(scene.c_str());
        runner.SetWidth(80);
        runner.SetHeight(60);
        runner.SetAnimation(1, 8);
        runner.SetExtraOptions(given.words.c_str());
        Listening listening(runner);
        int most = 0;
        testing_support::Captured([&] {
            ASSERT_EQ(runner.Start(), 0);
            while (listening->ReportsSoFar().empty()) {
                most = std::max(most, int(ProcessesIn(PovRay, folder).size()));
                snooze(2000);
            }
        });
        EXPECT_EQ(runner.exitStatus, B_OK) << runner.GetLastErrorMsg();
        EXPECT_LE(most, 1);
        // POV-Ray's own choice of frames, as a render by hand gives it.
        for (int32 frame = 1; frame <= 8; ++frame)
            EXPECT_EQ(Exists(Frame(folder, "camera2", frame, 1)), frame >= 2 && frame <= 5) << frame;
    }
}

TEST_F(PoolRender, QuittingLeavesTheRenderToComeToItsLastFrameWithoutTheProgram)
{
    Watchdog watchdog("quitting during a pool's render", std::chrono::seconds(170));
    std::string folder = Folder("kept running");
    std::string scene = Camera2In(folder);
    // Two POV-Rays at a time over forty frames, in runs of at most eight:
    // most runs have not started when the program quits.
    FramePoolPlan plan(Options(160, 120, 1, 40, 2), FramePoolMachine::ThisComputer());
    ASSERT_EQ(plan.Processes(), 2);
    ASSERT_GT(plan.Runs().size(), 4u);

    auto runner = std::make_unique<Scenecaster>();
    runner->SetFilename(scene.c_str());
    runner->SetWidth(160);
    runner->SetHeight(120);
    runner->SetThreads(2);
    runner->SetAnimation(1, 40);
    {
        Listening listening(*runner);
        testing_support::Captured([&] {
            ASSERT_EQ(runner->Start(), 0);
            WaitUntil([&] { return ProcessesIn(PovRay, folder).size() == 2; });
        });
    }
    // The program quits, as after "Keep it running": the runner goes without
    // waiting for the render, which has frames still to come.
    runner.reset();
    EXPECT_FALSE(Exists(Frame(folder, "camera2", 40, 2)));
    EXPECT_FALSE(ProcessesIn(PovRay, folder).empty());

    WaitUntil([&] { return ProcessesIn(PovRay, folder).empty(); });
    for (int32 frame = 1; frame <= 40; ++frame) {
        ImageSize size = PngSize(Frame(folder, "camera2", frame, 2));
        EXPECT_EQ(size.width, 160u) << frame;
        EXPECT_EQ(size.height, 120u) << frame;
    }
    // The POV-Rays that rendered on without the program leave their fatal-
    // error files, as a render kept running always did, for the program's
    // next start to take away (InRealFolders.FatalErrorFilesOfRuns...): of
    // this process's pool, each its own.
    for (const std::string& leaf : FatalFilesIn(folder))
        EXPECT_EQ(testing_support::WithRunNumberHidden("+GF" + leaf), testing_support::PoolProcessFatalArgument());
}
