// The runner with "Render on: Slurm cluster", on a real single-node cluster
// with the real POV-Ray: the same options as a render on this computer give
// the same images, under the same names, and the end is reported as one.
#include "image/OutputFormat.h"
#include "render/Scenecaster.h"

#include "ClusterTesting.h"
#include "RunnerListener.h"
#include "ScopedVariable.h"
#include "SlurmCluster.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"

#include "kit/kernel/OS.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <functional>
#include <sys/stat.h>

using namespace cluster_testing;
using testing_support::Exists;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace fs = std::filesystem;

namespace {

constexpr auto ReportLimit = std::chrono::seconds(120);

class RunnerOnTheCluster : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_SLURM_CLUSTER();
        mkdir(home.c_str(), 0755);
        mkdir(scenes.c_str(), 0755);
        mkdir(here.c_str(), 0755);
    }

    // A render of the runner's, to its report.
    DoneReport Render(Scenecaster& runner, ListeningToRunner& listener)
    {
        return cluster_testing::Render(runner, listener, ReportLimit);
    }

    DoneReport RenderHereThenOnTheCluster(Scenecaster& runner, ListeningToRunner& listener)
    {
        return cluster_testing::RenderHereThenOnTheCluster(runner, listener, here, ReportLimit, watchdog);
    }

    // Nothing of a job is left beside the scene: no job folder, no task's
    // fatal-error file, no band.
    void ExpectNothingLeft()
    {
        for (const char* prefix : { ".scenecaster-job-", ".scenecaster-fatal-", ".scenecaster-band-", ".povrayfatal" })
            EXPECT_EQ(Entries(scenes, prefix), std::vector<std::string> {}) << prefix;
        EXPECT_TRUE(PovRaysWith(scenes).empty());
    }

    // The gathering step this build made, and the notes of the jobs in the
    // test's own folder.
    void UseTheBuildsGatherer(RunnerWithSlurm& runner)
    {
        runner.slurm->SetGatherer(Gatherer().c_str());
        runner.slurm->SetRecordFolder(records.c_str());
    }

    Watchdog watchdog { "cluster runner", std::chrono::seconds(400) };
    TemporaryFolder work;
    std::string home = work / "home";
    std::string scenes = work / "scenes";
    std::string here = work / "here";
    std::string records = work / "records";
    ScopedVariable homeVariable { "HOME", home };
};

// Looks again every tenth of a second until condition holds, for at most
// limit; whether it came to hold. (The test's watchdog bounds the whole.)
bool Eventually(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(90))
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        snooze(100000);
    }
    return true;
}

// What squeue shows of the runner's jobs, by their name.
std::string RunnerJobs()
{
    return Slurm({ "squeue", "-h", "-n", "scenecaster", "-o", "%i %T" });
}

}

TEST_F(RunnerOnTheCluster, AnAnimationOnFourTasksGivesTheFramesOfARenderHere)
{
    std::string scene = scenes + "/anim.pov";
    testing_support::WriteFile(scene, AnimationScene());
    RunnerWithSlurm runner;
    UseTheBuildsGatherer(runner);
    ListeningToRunner listener(runner);
    runner.SetFilename(scene.c_str());
    runner.SetWidth(80);
    runner.SetHeight(60);
    runner.SetAnimation(1, 8);
    runner.slurm->SetTasks(4);

    DoneReport done = RenderHereThenOnTheCluster(runner, listener);
    EXPECT_EQ(done.status, B_OK) << done.error;
    EXPECT_EQ(done.error, "");
    EXPECT_EQ(done.image, scenes + "/anim8.png");
    for (int frame = 1; frame <= 8; ++frame) {
        std::string name = "anim" + std::to_string(frame) + ".png";
        ASSERT_TRUE(Exists(scenes + "/" + name)) << name;
        EXPECT_EQ(DifferingPixels(scenes + "/" + name, here + "/" + name), 0) << name;
    }
    EXPECT_EQ(Entries(scenes, "anim").size(), 9u);  // the scene and its eight frames
    ExpectNothingLeft();

    // Tasks and frames were counted as they went, and the last report had
    // them all.
    std::vector<TasksReported> progress = listener->Progress();
    ASSERT_FALSE(progress.empty());
    for (const TasksReported& seen : progress) {
        EXPECT_EQ(seen.tasks, 4);
        EXPECT_EQ(seen.frames, 8);
        EXPECT_LE(seen.running + seen.done, 4);
        EXPECT_EQ(seen.percent, seen.framesDone * 100 / 8);
    }
    EXPECT_EQ(progress.back().done, 4);
    EXPECT_EQ(progress.back().framesDone, 8);
}

TEST_F(RunnerOnTheCluster, AStillInBandsIsJoinedIntoTheImageARenderHereWrites)
{
    std::string scene = scenes + "/still.pov";
    testing_support::WriteFile(scene, testing_support::GlassScene);
    RunnerWithSlurm runner;
    UseTheBuildsGatherer(runner);
    ListeningToRunner listener(runner);
    runner.SetFilename(scene.c_str());
    // 120 rows: three whole blocks of 32 and a short one.
    runner.SetWidth(80);
    runner.SetHeight(120);
    runner.slurm->SetTasks(4);
    struct Case {
        OutputFormat type;
        bool sixteenBits;
        const char* leaf;
        int32 tasks;
    };
    for (const Case& given : { Case { OutputFormat::Png, false, "still.png", 4 },
             Case { OutputFormat::Png, true, "still.png", 4 }, Case { OutputFormat::TargaRle, false, "still.tga", 4 },
             Case { OutputFormat::Ppm, false, "still.ppm", 4 }, Case { OutputFormat::Bmp, false, "still.bmp", 4 },
             // In bands of PNG, encoded once when joined.
             Case { OutputFormat::Jpeg, false, "still.jpg", 4 } }) {
        SCOPED_TRACE(given.leaf + std::string(given.sixteenBits ? " 16 bits" : ""));
        runner.SetOutputType(given.type, given.sixteenBits);
        // The folder keeps what the renders before left: the 16-bit PNG is
        // joined over the 8-bit one.
        DoneReport done = RenderHereThenOnTheCluster(runner, listener);
        EXPECT_EQ(done.status, B_OK) << done.error;
        std::string image = scenes + "/" + given.leaf;
        EXPECT_EQ(done.image, image);
        ASSERT_TRUE(Exists(image));
        EXPECT_EQ(testing_support::ReadFile(image).substr(0, 4), testing_support::ReadFile(here + "/" + given.leaf).substr(0, 4));
        EXPECT_EQ(DifferingPixels(image, here + "/" + given.leaf), 0);
        std::vector<TasksReported> progress = listener->Progress();
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back().tasks, given.tasks);
        EXPECT_EQ(progress.back().done, given.tasks);
        ExpectNothingLeft();
    }
}

TEST_F(RunnerOnTheCluster, StopLeavesNothingOfTheJobInSlurmsQueue)
{
    std::string scene = scenes + "/slow.pov";
    testing_support::WriteFile(scene, AnimationScene(0, 1, 8));
    {
        RunnerWithSlurm runner;
        UseTheBuildsGatherer(runner);
        ListeningToRunner listener(runner);
        runner.SetFilename(scene.c_str());
        runner.SetWidth(80);
        runner.SetHeight(60);
        runner.SetAnimation(1, 8);
        runner.SetRenderOn(RenderOn::SlurmCluster);
        runner.slurm->SetTasks(4);
        ASSERT_EQ(runner.Start(), 0);
        watchdog.Stage("waiting for a task to run");
        ASSERT_TRUE(listener->WaitForRunning(std::chrono::seconds(60)));
        // What the stop must end is there: a POV-Ray of the job renders.
        ASSERT_TRUE(Eventually([&] { return !PovRaysWith(scenes).empty(); })) << "no POV-Ray of the job started";
        ASSERT_NE(RunnerJobs(), "");

        watchdog.Stage("stopping");
        // Stop returns at once; the summoner cancels the job.
        runner.Stop();
        EXPECT_TRUE(Eventually([] { return RunnerJobs().empty(); })) << RunnerJobs();
        EXPECT_TRUE(PovRaysWith(scenes).empty());
        // A stopped render is not reported.
        snooze(1500000);
        EXPECT_EQ(listener->DoneCount(), 0u);
    }
    // The runner has gone, after its summoner cleared up.
    EXPECT_EQ(RunnerJobs(), "");
    ExpectNothingLeft();
}

TEST_F(RunnerOnTheCluster, FailuresAreToldInTheWordsOfWhoeverFailed)
{
    std::string scene = scenes + "/fails.pov";
    testing_support::WriteFile(scene, AnimationScene(6));
    RunnerWithSlurm runner;
    UseTheBuildsGatherer(runner);
    ListeningToRunner listener(runner);
    runner.SetFilename(scene.c_str());
    runner.SetWidth(80);
    runner.SetHeight(60);
    runner.SetAnimation(1, 8);
    runner.SetRenderOn(RenderOn::SlurmCluster);
    runner.slurm->SetTasks(4);

    watchdog.Stage("POV-Ray fails in a task");
    DoneReport done = Render(runner, listener);
    EXPECT_EQ(done.status, 1);
    EXPECT_TRUE(done.povRays);
    EXPECT_EQ(done.error.rfind("Task 2 (frames 5 to 6): File: ", 0), 0u) << done.error;
    EXPECT_NE(done.error.find("boom in frame 6"), std::string::npos) << done.error;
    EXPECT_EQ(done.image, "");
    ExpectNothingLeft();

    watchdog.Stage("Slurm refuses the job");
    runner.slurm->SetPartition("  nosuch ");
    done = Render(runner, listener);
    EXPECT_NE(done.status, B_OK);
    EXPECT_FALSE(done.povRays);
    EXPECT_EQ(done.error.rfind("Slurm refused the job:\n", 0), 0u) << done.error;
    EXPECT_NE(done.error.find("invalid partition specified: nosuch"), std::string::npos) << done.error;
    ExpectNothingLeft();
}

TEST_F(RunnerOnTheCluster, AHostileScenePathRunsNothingAndRenders)
{
    std::string folder = work / "it's $(touch pwned) `touch pwned`; touch pwned";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string scene = folder + "/odd $(touch pwned).pov";
    testing_support::WriteFile(scene, testing_support::GlassScene);
    RunnerWithSlurm runner;
    UseTheBuildsGatherer(runner);
    ListeningToRunner listener(runner);
    runner.SetFilename(scene.c_str());
    runner.SetWidth(80);
    runner.SetHeight(64);
    runner.SetRenderOn(RenderOn::SlurmCluster);
    runner.slurm->SetTasks(2);
    DoneReport done = Render(runner, listener);
    EXPECT_EQ(done.status, B_OK) << done.error;
    EXPECT_EQ(done.image, folder + "/odd $(touch pwned).png");
    EXPECT_TRUE(Exists(done.image));
    for (const std::string& place : { folder, work.Path(), home, std::string("/tmp"), fs::current_path().string() })
        EXPECT_EQ(Entries(place, "pwned"), std::vector<std::string> {}) << place;
}

TEST_F(RunnerOnTheCluster, QuittingDuringAJobLeavesItRunningAsItLeavesARenderHere)
{
    std::string scene = scenes + "/slow.pov";
    testing_support::WriteFile(scene, AnimationScene(0, 1, 8));
    {
        RunnerWithSlurm runner;
        UseTheBuildsGatherer(runner);
        ListeningToRunner listener(runner);
        runner.SetFilename(scene.c_str());
        runner.SetWidth(80);
        runner.SetHeight(60);
        runner.SetAnimation(1, 8);
        runner.SetRenderOn(RenderOn::SlurmCluster);
        runner.slurm->SetTasks(2);
        ASSERT_EQ(runner.Start(), 0);
        watchdog.Stage("waiting for a task to run");
        ASSERT_TRUE(listener->WaitForRunning(std::chrono::seconds(60)));
        watchdog.Stage("quitting");
        // The runner goes as the application quits; its summoner must not
        // keep it.
    }
    std::string jobs = RunnerJobs();
    EXPECT_NE(jobs, "");
    // The test's own clearing up.
    watchdog.Stage("cancelling what was left");
    Slurm({ "scancel", "-n", "scenecaster" });
    EXPECT_TRUE(Eventually([] { return RunnerJobs().empty(); })) << RunnerJobs();
    EXPECT_TRUE(Eventually([&] { return PovRaysWith(scenes).empty(); })) << "a POV-Ray of the job is left";
}
