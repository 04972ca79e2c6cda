// Renders on a real single-node Slurm cluster (scripts/slurm-cluster) with
// the real POV-Ray, as the runner will drive them.
#include "cluster/ClusterJob.h"

#include "ClusterTesting.h"
#include "ScopedVariable.h"
#include "SlurmCluster.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"

#include "kit/kernel/OS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

using namespace cluster_testing;
using testing_support::Exists;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace fs = std::filesystem;

namespace {

class OnTheCluster : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_SLURM_CLUSTER();
        mkdir(home.c_str(), 0755);
    }

    // A request for the animation in scene, as the runner makes it.
    ClusterRequest Animation(const std::string& scene, int frames, int tasks, const std::string& output = "")
    {
        ClusterRequest request;
        request.povRayOptions = RunnerOptions(scene, 80, 60, 1, frames);
        request.sceneFolder = fs::path(scene).parent_path().string();
        request.outputFolder = output.empty() ? request.sceneFolder : output;
        request.firstFrame = 1;
        request.lastFrame = frames;
        request.tasks = tasks;
        request.width = 80;
        request.height = 60;
        request.gatherer = Gatherer();
        return request;
    }

    // Nothing of the job is left: not in Slurm's queue, not on disk.
    void ExpectNothingLeft(const ClusterJob& job, const std::string& output)
    {
        EXPECT_EQ(Queue(job.JobId()), "") << "job " << job.JobId();
        EXPECT_EQ(Entries(output, ".scenecaster-job-"), std::vector<std::string> {});
        EXPECT_EQ(Entries(output, ".scenecaster-fatal-"), std::vector<std::string> {});
        EXPECT_TRUE(PovRaysWith(output).empty());
    }

    Watchdog watchdog { "cluster job", std::chrono::seconds(150) };
    TemporaryFolder work;
    std::string home = work / "home";
    // POV-Ray reads the user's configuration from home; the tasks get this
    // environment from sbatch.
    ScopedVariable homeVariable { "HOME", home };
};

}

TEST_F(OnTheCluster, EightFramesOnFourTasksAreTheFramesOfARenderHere)
{
    std::string scenes = work / "scenes";
    std::string here = work / "here";
    mkdir(scenes.c_str(), 0755);
    mkdir(here.c_str(), 0755);
    std::string scene = scenes + "/anim.pov";
    testing_support::WriteFile(scene, AnimationScene());

    ClusterRequest request = Animation(scene, 8, 4);
    watchdog.Stage("render here");
    ASSERT_EQ(RenderHere(request.povRayOptions, scenes, here), 0);

    watchdog.Stage("render on the cluster");
    ClusterJob job(request);
    ASSERT_EQ(job.Submit(), B_OK) << job.Outcome().message;
    std::vector<ClusterProgress> seen;
    Drive(job, &seen);
    ClusterOutcome outcome = job.Outcome();
    EXPECT_EQ(outcome.status, B_OK) << outcome.message;
    EXPECT_EQ(outcome.message, "");

    // The frames are where a render here puts them, under the same names,
    // pixel for pixel the same.
    for (int frame = 1; frame <= 8; ++frame) {
        std::string name = "anim" + std::to_string(frame) + ".png";
        ASSERT_TRUE(Exists(scenes + "/" + name)) << name;
        EXPECT_EQ(DifferingPixels(scenes + "/" + name, here + "/" + name), 0) << name;
    }
    EXPECT_EQ(Entries(scenes, "anim").size(), 9u);  // the scene and its eight frames
    EXPECT_TRUE(Entries(scenes, "anim.pov-state").empty());
    ExpectNothingLeft(job, scenes);

    // The progress counted every task and frame, and never more.
    ASSERT_FALSE(seen.empty());
    for (const ClusterProgress& progress : seen) {
        EXPECT_EQ(progress.tasks, 4);
        EXPECT_EQ(progress.frames, 8);
        EXPECT_EQ(progress.pending + progress.running + progress.finished, 4);
        EXPECT_LE(progress.framesDone, 8);
    }
    EXPECT_EQ(seen.back().finished, 4);
    EXPECT_EQ(seen.back().failed, 0);
    EXPECT_EQ(seen.back().framesDone, 8);
}

TEST_F(OnTheCluster, ATaskWhosePovRayFailsBringsItsOwnTextNamingTheTask)
{
    std::string scenes = work / "scenes";
    mkdir(scenes.c_str(), 0755);
    std::string scene = scenes + "/fails.pov";
    // A user's folder keeps what earlier renders left: a fatal-error file of
    // a render here, and the next job meets what the first one left.
    testing_support::WriteFile(scenes + "/povrayfatal.txt", "Parse Error: an old error of another render\n");
    struct Case {
        int failingFrame;
        int task;
        const char* name;
        std::vector<int> missing;  // POV-Ray stops at the error: the task's later frames are not rendered
    };
    for (const Case& given :
        { Case { 6, 2, "Task 2 (frames 5 to 6)", { 6 } }, Case { 3, 1, "Task 1 (frames 3 to 4)", { 3, 4 } } }) {
        testing_support::WriteFile(scene, AnimationScene(given.failingFrame));
        ClusterJob job(Animation(scene, 8, 4));
        ASSERT_EQ(job.Submit(), B_OK) << job.Outcome().message;
        Drive(job);
        ClusterOutcome outcome = job.Outcome();
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.task, given.task);
        EXPECT_EQ(outcome.taskName, given.name);
        std::string boom = "Parse halted by #error directive: boom in frame " + std::to_string(given.failingFrame);
        EXPECT_NE(outcome.text.find(boom), std::string::npos) << outcome.text;
        EXPECT_EQ(outcome.text.rfind("File: ", 0), 0u) << outcome.text;
        EXPECT_EQ(outcome.message.rfind(std::string(given.name) + ": File: ", 0), 0u) << outcome.message;
        // POV-Ray's banners between frames are not its error.
        EXPECT_EQ(outcome.text.find("Appending to stream output file"), std::string::npos) << outcome.text;
        EXPECT_EQ(outcome.text.find("an old error"), std::string::npos);
        // The frames that rendered are where a render here leaves them.
        for (int frame = 1; frame <= 8; ++frame) {
            std::string image = scenes + "/fails" + std::to_string(frame) + ".png";
            bool missing = std::find(given.missing.begin(), given.missing.end(), frame) != given.missing.end();
            EXPECT_EQ(Exists(image), !missing) << image;
            std::remove(image.c_str());
        }
        ExpectNothingLeft(job, scenes);
    }
}

TEST_F(OnTheCluster, CancelLeavesNothingOfTheJobPendingOrRunning)
{
    std::string scenes = work / "scenes";
    mkdir(scenes.c_str(), 0755);
    std::string scene = scenes + "/slow.pov";
    testing_support::WriteFile(scene, AnimationScene(0, 1, 8));
    enum class When { Pending, Running };
    for (When when : { When::Pending, When::Running }) {
        watchdog.Stage(when == When::Pending ? "cancel while pending" : "cancel while running");
        ClusterJob job(Animation(scene, 8, 4));
        ASSERT_EQ(job.Submit(), B_OK) << job.Outcome().message;
        // The summoner goes on looking while the cancel comes from another
        // thread, as the application's Stop! does.
        std::atomic<bool> polled { false };
        std::thread summoner([&] {
            while (!job.Finished()) {
                job.Poll();
                polled = true;
                snooze(ClusterJob::PollInterval);
            }
        });
        if (when == When::Running) {
            while (job.Progress().running == 0 || PovRaysWith(scenes).empty())
                snooze(50000);
        } else {
            while (!polled)
                snooze(1000);
        }
        auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(job.Cancel(), B_OK);
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
        // Slurm shows nothing of the job and no POV-Ray of it runs.
        EXPECT_EQ(Queue(job.JobId()), "");
        EXPECT_TRUE(PovRaysWith(scenes).empty());
        EXPECT_TRUE(job.Finished());
        summoner.join();
        EXPECT_EQ(job.Outcome().status, B_INTERRUPTED);
        EXPECT_EQ(job.Outcome().message, "");
        ExpectNothingLeft(job, scenes);
        std::printf("cancel %s: %lld ms\n", when == When::Pending ? "while pending" : "while running",
            static_cast<long long>(took.count()));
    }
}

TEST_F(OnTheCluster, HostileScenePathsRunNothingAndStillRender)
{
    // Every payload would leave a file called pwned in the folder its shell
    // ran in, or in the home folder. POV-Ray cannot be given a path with both
    // kinds of quote, so each case has one kind; it opens no path with a
    // line end or a byte beyond ASCII at all, so those are left to the
    // script's own tests.
    for (const char* name : { "it's a $(touch pwned) `touch pwned`; touch pwned & $(cd; touch pwned)",
             "say \"hi\" $(touch pwned) | touch pwned \\ $HOME 100% %a" }) {
        std::string scenes = work / name;
        ASSERT_EQ(mkdir(scenes.c_str(), 0755), 0);
        std::string scene = scenes + "/odd $(touch pwned).pov";
        testing_support::WriteFile(scene, AnimationScene());

        ClusterJob job(Animation(scene, 2, 2));
        ASSERT_EQ(job.Submit(), B_OK) << job.Outcome().message;
        Drive(job);
        EXPECT_EQ(job.Outcome().status, B_OK) << job.Outcome().message;
        for (const char* frame : { "/odd $(touch pwned)1.png", "/odd $(touch pwned)2.png" })
            EXPECT_TRUE(Exists(scenes + frame)) << frame;
        ExpectNothingLeft(job, scenes);
        for (const std::string& folder : { scenes, work.Path(), home, std::string("/tmp"), fs::current_path().string() })
            EXPECT_EQ(Entries(folder, "pwned"), std::vector<std::string> {}) << folder;
    }
}

TEST_F(OnTheCluster, AMissingPartitionGivesSlurmsWords)
{
    std::string scenes = work / "scenes";
    mkdir(scenes.c_str(), 0755);
    std::string scene = scenes + "/anim.pov";
    testing_support::WriteFile(scene, AnimationScene());
    ClusterRequest request = Animation(scene, 8, 4);
    request.partition = "nosuch";
    ClusterJob job(request);
    EXPECT_NE(job.Submit(), B_OK);
    EXPECT_TRUE(job.Finished());
    ClusterOutcome outcome = job.Outcome();
    EXPECT_NE(outcome.status, B_OK);
    EXPECT_NE(outcome.message.find("sbatch: error: invalid partition specified: nosuch"), std::string::npos)
        << outcome.message;
    EXPECT_EQ(job.JobId(), "");
    EXPECT_EQ(Entries(scenes, ".scenecaster-job-"), std::vector<std::string> {});
}

TEST_F(OnTheCluster, ATaskSlurmEndsIsToldInSlurmsWordsNamingTheTask)
{
    std::string scenes = work / "scenes";
    mkdir(scenes.c_str(), 0755);
    std::string scene = scenes + "/anim.pov";
    // Task 1 renders the slow frames 3 and 4; someone cancels it alone.
    testing_support::WriteFile(scene, AnimationScene(0, 3, 4));
    ClusterJob job(Animation(scene, 8, 4));
    ASSERT_EQ(job.Submit(), B_OK) << job.Outcome().message;
    std::string task = job.JobId() + "_1";
    watchdog.Stage("waiting for task 1 to run");
    while (Slurm({ "squeue", "-h", "-j", task, "-o", "%T" }) != "RUNNING\n")
        snooze(50000);
    status_t cancelled = B_ERROR;
    Slurm({ "scancel", task }, &cancelled);
    ASSERT_EQ(cancelled, 0);
    watchdog.Stage("driving the job");
    Drive(job);
    ClusterOutcome outcome = job.Outcome();
    EXPECT_EQ(outcome.status, B_ERROR);
    EXPECT_EQ(outcome.taskName, "Task 1 (frames 3 to 4)");
    EXPECT_EQ(outcome.message.rfind("Task 1 (frames 3 to 4): Slurm ended it: JobState=CANCELLED", 0), 0u)
        << outcome.message;
    // The other tasks' frames are all there.
    for (int frame : { 1, 2, 5, 6, 7, 8 })
        EXPECT_TRUE(Exists(scenes + "/anim" + std::to_string(frame) + ".png")) << frame;
    ExpectNothingLeft(job, scenes);
}

TEST_F(OnTheCluster, AStillInFourBandsIsJoinedByTheGatheringStepIntoTheImageARenderHereWrites)
{
    std::string scenes = work / "scenes";
    std::string here = work / "here";
    mkdir(scenes.c_str(), 0755);
    mkdir(here.c_str(), 0755);
    std::string scene = scenes + "/still.pov";
    testing_support::WriteFile(scene, testing_support::GlassScene);
    ClusterRequest request;
    request.povRayOptions = RunnerOptions(scene, 80, 120);
    request.sceneFolder = scenes;
    request.outputFolder = scenes;
    request.split = ClusterRequest::Split::Bands;
    request.width = 80;
    request.height = 120;
    request.imageFile = scenes + "/still.png";
    request.gatherer = Gatherer();
    // On POV-Ray's 32-row blocks: such bands match the whole render.
    request.bands = { { 1, 32 }, { 33, 64 }, { 65, 96 }, { 97, 120 } };
    ASSERT_EQ(RenderHere(request.povRayOptions, scenes, here), 0);

    ClusterJob job(request);
    ASSERT_EQ(job.Submit(), B_OK) << job.Outcome().message;
    EXPECT_NE(job.GathererId(), "");
    Drive(job);
    EXPECT_EQ(job.Outcome().status, B_OK) << job.Outcome().message;
    ASSERT_TRUE(Exists(scenes + "/still.png"));
    EXPECT_EQ(DifferingPixels(scenes + "/still.png", here + "/still.png"), 0);
    // Nothing but the image: no band is left, no job folder.
    EXPECT_EQ(Entries(scenes, ".scenecaster-band-"), std::vector<std::string> {});
    ExpectNothingLeft(job, scenes);
    EXPECT_EQ(Queue(job.GathererId()), "");
}
