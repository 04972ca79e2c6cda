// The runner's cluster jobs on a cluster of several nodes (scripts/slurm-cluster
// makes four, each in a network namespace of its own) when things go wrong as
// they do on a real cluster: a node dies, the controller stops answering, the
// queue is full, a partition has no nodes, the user quits with the job
// running. The images must land all the same, and the runner must say what
// Slurm says.
#include "cluster/ClusterJob.h"
#include "render/Scenecaster.h"

#include "ClusterTesting.h"
#include "RunnerListener.h"
#include "ScopedVariable.h"
#include "SlurmCluster.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"

#include "kit/kernel/OS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace cluster_testing;
using testing_support::Exists;
using testing_support::ScopedVariable;
using testing_support::SlurmCluster;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace fs = std::filesystem;

namespace {

constexpr auto ReportLimit = std::chrono::seconds(240);

// Looks again every tenth of a second until condition holds; the test's
// watchdog bounds the wait.
void Eventually(const std::function<bool()>& condition)
{
    while (!condition())
        snooze(100000);
}

// One field of each record of scontrol -o show job <id>, by array task.
std::map<int, std::string> TaskFields(const std::string& jobId, const std::string& field)
{
    std::map<int, std::string> fields;
    std::string shown = Slurm({ "scontrol", "-o", "show", "job", jobId });
    size_t start = 0;
    while (start < shown.size()) {
        size_t end = shown.find('\n', start);
        std::string line = " " + shown.substr(start, end == std::string::npos ? std::string::npos : end - start);
        auto value = [&line](const std::string& key) {
            size_t at = line.find(" " + key + "=");
            if (at == std::string::npos)
                return std::string();
            at += key.size() + 2;
            return line.substr(at, line.find(' ', at) - at);
        };
        std::string task = value("ArrayTaskId");
        if (!task.empty() && std::all_of(task.begin(), task.end(), ::isdigit))
            fields[std::stoi(task)] = value(field);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return fields;
}

class FaultsOnTheCluster : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_MULTI_NODE_SLURM_CLUSTER();
        for (const std::string& folder : { home, scenes, here })
            fs::create_directories(folder);
    }

    void TearDown() override
    {
        // What a test stopped or killed comes back for the next one.
        SlurmCluster& cluster = SlurmCluster::Get();
        if (!cluster.Ready())
            return;
        if (m_controllerStopped)
            cluster.Control("start-controller");
        for (const std::string& node : m_killedNodes)
            cluster.Control("start-node", node);
    }

    // The runner as the window sets it up for a render on the cluster.
    void OnTheCluster(RunnerWithSlurm& runner, const std::string& scene, int width, int height)
    {
        runner.SetFilename(scene.c_str());
        runner.SetWidth(width);
        runner.SetHeight(height);
        runner.SetRenderOn(RenderOn::SlurmCluster);
        runner.slurm->SetGatherer(Gatherer().c_str());
        runner.slurm->SetRecordFolder(records.c_str());
    }

    DoneReport Render(Scenecaster& runner, ListeningToRunner& listener)
    {
        return cluster_testing::Render(runner, listener, ReportLimit);
    }

    DoneReport RenderHereThenOnTheCluster(Scenecaster& runner, ListeningToRunner& listener)
    {
        return cluster_testing::RenderHereThenOnTheCluster(runner, listener, here, ReportLimit, watchdog);
    }

    void ExpectFramesOfARenderHere(const std::string& name, int frames)
    {
        for (int frame = 1; frame <= frames; ++frame) {
            std::string leaf = name + std::to_string(frame) + ".png";
            ASSERT_TRUE(Exists(scenes + "/" + leaf)) << leaf;
            EXPECT_EQ(DifferingPixels(scenes + "/" + leaf, here + "/" + leaf), 0) << leaf;
        }
    }

    void ExpectNothingLeft()
    {
        for (const char* prefix : { ".scenecaster-job-", ".scenecaster-fatal-", ".scenecaster-band-", ".povrayfatal" })
            EXPECT_EQ(Entries(scenes, prefix), std::vector<std::string> {}) << prefix;
        EXPECT_TRUE(PovRaysWith(scenes).empty());
    }

    void KillNode(const std::string& node)
    {
        std::string said;
        ASSERT_EQ(SlurmCluster::Get().Control("kill-node", node, &said), 0) << said;
        m_killedNodes.insert(node);
    }

    void StartNode(const std::string& node)
    {
        std::string said;
        ASSERT_EQ(SlurmCluster::Get().Control("start-node", node, &said), 0) << said;
        m_killedNodes.erase(node);
    }

    void StopController()
    {
        std::string said;
        ASSERT_EQ(SlurmCluster::Get().Control("stop-controller", "", &said), 0) << said;
        m_controllerStopped = true;
    }

    void StartController()
    {
        std::string said;
        ASSERT_EQ(SlurmCluster::Get().Control("start-controller", "", &said), 0) << said;
        m_controllerStopped = false;
    }

    Watchdog watchdog { "cluster under faults", std::chrono::seconds(420) };
    TemporaryFolder work;
    std::string home = work / "home";
    // Blanks and a quote, as a user's folder may have; POV-Ray 3.7 opens no
    // path with a byte beyond ASCII.
    std::string scenes = work / "renders/scenes of a summer's day";
    std::string here = work / "here";
    std::string records = work / "records";
    ScopedVariable homeVariable { "HOME", home };

private:
    std::set<std::string> m_killedNodes;
    bool m_controllerStopped = false;
};

}

TEST_F(FaultsOnTheCluster, TasksSpreadOverTheNodesAndAskForTheCpusTheirPovRayUses)
{
    std::string scene = scenes + "/slow.pov";
    testing_support::WriteFile(scene, AnimationScene(0, 1, 8));
    struct Case {
        int32 threads;
        const char* numberOfCpus;  // Slurm's NumCPUs of each task
        const char* povRayThreads;  // the +WT each POV-Ray is given last
        bool spread;  // a task fills a node's 4 CPUs, so each runs on a node of its own
    };
    for (const Case& given : { Case { 4, "4", "+WT4", true }, Case { 0, "1", "+WT1", false } }) {
        SCOPED_TRACE("threads " + std::to_string(given.threads));
        RunnerWithSlurm runner;
        ListeningToRunner listener(runner);
        OnTheCluster(runner, scene, 80, 60);
        runner.SetAnimation(1, 8);
        runner.slurm->SetTasks(4);
        runner.SetThreads(given.threads);
        ASSERT_EQ(runner.Start(), 0);
        watchdog.Stage("waiting for four POV-Rays");
        Eventually([&] { return PovRaysWith(scenes).size() == 4; });
        std::vector<TasksReported> progress = listener->Progress();
        ASSERT_FALSE(progress.empty());
        std::string job = progress.back().job;
        std::map<int, std::string> cpus = TaskFields(job, "NumCPUs");
        std::map<int, std::string> hosts = TaskFields(job, "BatchHost");
        std::map<int, std::string> memory = TaskFields(job, "MinMemoryNode");
        ASSERT_EQ(cpus.size(), 4u);
        std::set<std::string> nodes;
        for (int task = 0; task < 4; ++task) {
            EXPECT_EQ(cpus[task], given.numberOfCpus) << task;
            nodes.insert(hosts[task]);
            // The cluster gives out memory: each task asks for what its
            // POV-Ray needs, not for a whole node's.
            EXPECT_EQ(memory[task], "256M") << task;
        }
        if (given.spread) {
            EXPECT_EQ(nodes.size(), 4u);
        }
        for (int pid : PovRaysWith(scenes)) {
            std::string line = testing_support::ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
            std::vector<std::string> arguments;
            for (size_t start = 0; start < line.size(); start = line.find('\0', start) + 1) {
                arguments.push_back(line.substr(start, line.find('\0', start) - start));
                if (line.find('\0', start) == std::string::npos)
                    break;
            }
            std::string last;
            for (const std::string& argument : arguments) {
                if (argument.rfind("+WT", 0) == 0)
                    last = argument;
            }
            EXPECT_EQ(last, given.povRayThreads) << line;
        }
        watchdog.Stage("stopping");
        runner.Stop();
        Eventually([&] { return PovRaysWith(scenes).empty() && Queue(job).empty(); });
    }
    ExpectNothingLeft();
}

TEST_F(FaultsOnTheCluster, AKilledNodesTasksAreQueuedAgainAndTheFramesAreThoseOfARenderHere)
{
    std::string scene = scenes + "/anim.pov";
    // Task 1 renders the slow frames 3 and 4, so it still runs when its
    // node is killed.
    testing_support::WriteFile(scene, AnimationScene(0, 3, 4));
    RunnerWithSlurm runner;
    ListeningToRunner listener(runner);
    OnTheCluster(runner, scene, 80, 60);
    runner.SetAnimation(1, 8);
    runner.slurm->SetTasks(4);
    // A task to a node.
    runner.SetThreads(4);
    watchdog.Stage("render here");
    runner.SetRenderOn(RenderOn::ThisComputer);
    runner.SetOutputFolder(here.c_str());
    DoneReport local = Render(runner, listener);
    ASSERT_EQ(local.status, B_OK) << local.error;
    runner.SetOutputFolder(nullptr);
    runner.SetRenderOn(RenderOn::SlurmCluster);
    runner.SetThreads(4);
    listener->Forget();

    ASSERT_EQ(runner.Start(), 0);
    watchdog.Stage("waiting for task 1 to run");
    std::string job;
    std::string node;
    Eventually([&] {
        std::vector<TasksReported> progress = listener->Progress();
        if (progress.empty())
            return false;
        job = progress.back().job;
        node = Slurm({ "squeue", "-h", "-j", job + "_1", "-t", "RUNNING", "-o", "%N" });
        node.erase(std::remove(node.begin(), node.end(), '\n'), node.end());
        return !node.empty() && !PovRaysWith(scenes).empty();
    });
    watchdog.Stage("killing node " + node);
    KillNode(node);
    // Slurm takes the node for dead after SlurmdTimeout, and queues its
    // task again: the status line says so.
    watchdog.Stage("waiting for the requeue to be said");
    ASSERT_TRUE(listener->WaitForStatus("A node failed", std::chrono::seconds(120)));
    // Slurm holds a task queued again for two minutes before it may start;
    // the test lets it start now, as an administrator may.
    Slurm({ "scontrol", "update", "JobId=" + job + "_1", "StartTime=now" });
    watchdog.Stage("the job's end");
    std::optional<DoneReport> done = listener->WaitForDone(ReportLimit);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->status, B_OK) << done->error;
    EXPECT_EQ(TaskFields(job, "Restarts")[1], "1");
    ExpectFramesOfARenderHere("anim", 8);
    ExpectNothingLeft();
    StartNode(node);
}

TEST_F(FaultsOnTheCluster, QuittingWithTheJobRunningStillLandsTheFramesAndTheJoinedStill)
{
    std::string animation = scenes + "/anim.pov";
    std::string still = scenes + "/still.pov";
    testing_support::WriteFile(animation, AnimationScene(0, 1, 2));
    // The still takes seconds as well: a job that ended while its runner
    // was still going would be told then, and leave no note for the next
    // start.
    testing_support::WriteFile(still, AnimationScene(0, 0, 0));
    std::vector<std::string> jobs;
    for (bool frames : { true, false }) {
        // Rendered here first, for the images to compare; then on the
        // cluster, quitting as soon as a task runs.
        RunnerWithSlurm runner;
        ListeningToRunner listener(runner);
        OnTheCluster(runner, frames ? animation : still, 80, frames ? 60 : 120);
        if (frames)
            runner.SetAnimation(1, 4);
        runner.slurm->SetTasks(frames ? 2 : 4);
        watchdog.Stage(frames ? "render the animation here" : "render the still here");
        runner.SetRenderOn(RenderOn::ThisComputer);
        runner.SetOutputFolder(here.c_str());
        ASSERT_EQ(Render(runner, listener).status, B_OK);
        runner.SetRenderOn(RenderOn::SlurmCluster);
        runner.SetOutputFolder(nullptr);
        listener->Forget();
        ASSERT_EQ(runner.Start(), 0);
        ASSERT_TRUE(listener->WaitForRunning(std::chrono::seconds(120)));
        jobs.push_back(listener->Progress().back().job);
        // The runner goes as the application quits, with the job running.
    }
    watchdog.Stage("waiting for the images to land");
    Eventually([&] { return Entries(scenes, ".scenecaster-job-").empty(); });
    for (const std::string& job : jobs)
        Eventually([&] { return Queue(job).empty(); });
    ExpectFramesOfARenderHere("anim", 4);
    ASSERT_TRUE(Exists(scenes + "/still.png"));
    EXPECT_EQ(DifferingPixels(scenes + "/still.png", here + "/still.png"), 0);
    ExpectNothingLeft();

    // The next start finds the notes of both jobs, and says they landed,
    // once.
    ASSERT_EQ(Entries(records, "").size(), 2u);
    for (int start = 0; start < 2; ++start) {
        watchdog.Stage("the next start");
        RunnerWithSlurm runner;
        ListeningToRunner listener(runner);
        runner.slurm->SetRecordFolder(records.c_str());
        runner.LookAtEarlierJobs();
        if (start == 0) {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (listener->EarlierJobNews().size() < 2 && std::chrono::steady_clock::now() < until)
                snooze(100000);
        }
        snooze(500000);
        EXPECT_EQ(listener->EarlierJobNews(),
            start == 0 ? std::vector<std::string>({ "Earlier job landed", "Earlier job landed" })
                       : std::vector<std::string> {});
        EXPECT_EQ(listener->Notices(), std::vector<std::string> {});
    }
    EXPECT_EQ(Entries(records, ""), std::vector<std::string> {});
}

TEST_F(FaultsOnTheCluster, AFailedJobLeftRunningIsToldOnceAtTheNextStart)
{
    std::string scene = scenes + "/fails.pov";
    testing_support::WriteFile(scene, AnimationScene(3, 1, 2));
    std::string job;
    {
        RunnerWithSlurm runner;
        ListeningToRunner listener(runner);
        OnTheCluster(runner, scene, 80, 60);
        runner.SetAnimation(1, 4);
        runner.slurm->SetTasks(2);
        ASSERT_EQ(runner.Start(), 0);
        ASSERT_TRUE(listener->WaitForRunning(std::chrono::seconds(120)));
        job = listener->Progress().back().job;
    }
    watchdog.Stage("waiting for the gathering step");
    Eventually([&] { return Queue(job).empty() && Entries(scenes, "fails1.png").size() == 1; });
    for (int start = 0; start < 2; ++start) {
        watchdog.Stage("the next start");
        RunnerWithSlurm runner;
        ListeningToRunner listener(runner);
        runner.slurm->SetRecordFolder(records.c_str());
        runner.LookAtEarlierJobs();
        std::optional<std::string> notice = listener->WaitForNotice(std::chrono::seconds(start == 0 ? 60 : 3));
        if (start == 1) {
            EXPECT_FALSE(notice.has_value()) << *notice;
            continue;
        }
        ASSERT_TRUE(notice.has_value());
        EXPECT_NE(notice->find("The cluster job " + job), std::string::npos) << *notice;
        EXPECT_NE(notice->find("Task 1 (frames 3 to 4): File: "), std::string::npos) << *notice;
        EXPECT_NE(notice->find("boom in frame 3"), std::string::npos) << *notice;
    }
    // The frames it finished landed, as a failed render here leaves them.
    for (const char* frame : { "fails1.png", "fails2.png" })
        EXPECT_TRUE(Exists(scenes + "/" + frame)) << frame;
    ExpectNothingLeft();
}

TEST_F(FaultsOnTheCluster, StopWhileTheControllerIsDownIsTriedAgainAndSaidWhenSlurmNeverConfirms)
{
    std::string scene = scenes + "/slow.pov";
    testing_support::WriteFile(scene, AnimationScene(0, 1, 8));
    enum class Controller { BackSoon, StaysDown };
    for (Controller controller : { Controller::BackSoon, Controller::StaysDown }) {
        bool staysDown = controller == Controller::StaysDown;
        SCOPED_TRACE(staysDown ? "the controller stays down" : "the controller comes back");
        std::string job;
        auto runner = std::make_unique<RunnerWithSlurm>();
        {
            ListeningToRunner listener(*runner);
            OnTheCluster(*runner, scene, 80, 60);
            runner->SetAnimation(1, 8);
            runner->slurm->SetTasks(2);
            ASSERT_EQ(runner->Start(), 0);
            watchdog.Stage("waiting for a task to run");
            ASSERT_TRUE(listener->WaitForRunning(std::chrono::seconds(120)));
            job = listener->Progress().back().job;

            watchdog.Stage("stopping with the controller down");
            StopController();
            runner->Stop();
            if (!staysDown) {
                // Back within the cancel's limit: the cancel is tried
                // again until Slurm confirms it.
                snooze(5000000);
                StartController();
                Eventually([&] { return Queue(job).empty() && Entries(scenes, ".scenecaster-job-").empty(); });
                snooze(1000000);
                EXPECT_EQ(listener->Notices(), std::vector<std::string> {});
            } else {
                std::optional<std::string> notice
                    = listener->WaitForNotice(ClusterJob::CancelLimit + std::chrono::seconds(60));
                ASSERT_TRUE(notice.has_value());
                EXPECT_NE(notice->find("Slurm has not confirmed that the cluster job " + job + " is cancelled"),
                    std::string::npos)
                    << *notice;
                EXPECT_NE(notice->find("scancel " + job), std::string::npos) << *notice;
            }
            watchdog.Stage("quitting");
            auto asked = std::chrono::steady_clock::now();
            // Quitting does not wait for Slurm.
            runner.reset();
            auto took = std::chrono::steady_clock::now() - asked;
            EXPECT_LT(took, std::chrono::seconds(10));
        }
        if (staysDown) {
            watchdog.Stage("clearing up after the controller");
            StartController();
            Slurm({ "scancel", job });
            Eventually([&] { return Queue(job).empty() && PovRaysWith(scenes).empty(); });
            // The gathering step lands what was rendered and removes the
            // job's folder, saying nothing: the user cancelled it.
            Eventually([&] { return Entries(scenes, ".scenecaster-job-").empty(); });
        }
    }
    ExpectNothingLeft();
}

TEST_F(FaultsOnTheCluster, AFullQueueAndAPartitionWithoutNodesAreSaidInWords)
{
    std::string scene = scenes + "/anim.pov";
    testing_support::WriteFile(scene, AnimationScene());
    std::string partition = "empty" + std::to_string(getpid());
    status_t made = B_ERROR;
    Slurm({ "scontrol", "create", "PartitionName=" + partition, "State=UP" }, &made);
    ASSERT_EQ(made, 0) << "scontrol create partition (needs Slurm's administrator, root here)";
    // Every node taken, for as long as the test needs.
    std::string blocker = Slurm({ "sbatch", "--parsable", "--exclusive", "-N",
        std::to_string(SlurmCluster::Get().Nodes().size()), "--output=/dev/null", "--chdir=/", "--wrap", "sleep 300" });
    blocker.erase(std::remove(blocker.begin(), blocker.end(), '\n'), blocker.end());
    Eventually([&] { return Queue(blocker).find("RUNNING") != std::string::npos; });
    struct Case {
        std::string partition;
        const char* status;
        const char* notice;  // in the alert, when the job cannot start by itself
    };
    for (const Case& given : { Case { "", "Waiting for nodes", nullptr },
             Case { partition, "No nodes for it", "the partition has no nodes that can run it" } }) {
        SCOPED_TRACE(given.status);
        RunnerWithSlurm runner;
        ListeningToRunner listener(runner);
        OnTheCluster(runner, scene, 80, 60);
        runner.SetAnimation(1, 8);
        runner.slurm->SetTasks(4);
        runner.slurm->SetPartition(given.partition.c_str());
        ASSERT_EQ(runner.Start(), 0);
        watchdog.Stage(given.status);
        EXPECT_TRUE(listener->WaitForStatus(given.status, std::chrono::seconds(60)));
        if (given.notice) {
            std::optional<std::string> notice = listener->WaitForNotice(std::chrono::seconds(30));
            ASSERT_TRUE(notice.has_value());
            EXPECT_NE(notice->find(given.notice), std::string::npos) << *notice;
        }
        runner.Stop();
    }
    Slurm({ "scancel", blocker });
    Slurm({ "scontrol", "delete", "PartitionName=" + partition });
    Eventually([&] { return Queue(blocker).empty() && Entries(scenes, ".scenecaster-job-").empty(); });
    ExpectNothingLeft();
}

TEST_F(FaultsOnTheCluster, AStillOneRowHighRendersAsARenderHereDoes)
{
    std::string scene = scenes + "/row.pov";
    testing_support::WriteFile(scene, testing_support::GlassScene);
    RunnerWithSlurm runner;
    ListeningToRunner listener(runner);
    OnTheCluster(runner, scene, 64, 1);
    DoneReport done = RenderHereThenOnTheCluster(runner, listener);
    EXPECT_EQ(done.status, B_OK) << done.error;
    ASSERT_TRUE(Exists(scenes + "/row.png"));
    EXPECT_EQ(DifferingPixels(scenes + "/row.png", here + "/row.png"), 0);
    ExpectNothingLeft();
}

TEST_F(FaultsOnTheCluster, AStillWithRadiosityIsRenderedWholeAsARenderHereIs)
{
    // Bands would each gather radiosity samples of their own.
    std::string scene = scenes + "/radiosity.pov";
    testing_support::WriteFile(scene, "#version 3.7;\n"
                                      "global_settings { assumed_gamma 1.0 radiosity { count 100 } }\n"
                                      "camera { location <0, 1, -4> look_at <0, 0.5, 0> }\n"
                                      "light_source { <4, 5, -3> color rgb 1 }\n"
                                      "sphere { <0, 0.5, 0>, 0.7 pigment { color rgb <1, 0.3, 0.2> } }\n"
                                      "box { <-3, -0.5, -3>, <3, 3, 3> inverse pigment { rgb 0.8 } }\n");
    RunnerWithSlurm runner;
    ListeningToRunner listener(runner);
    OnTheCluster(runner, scene, 80, 120);
    runner.slurm->SetTasks(4);
    // One thread renders radiosity the same every time, here and there.
    runner.SetThreads(1);
    DoneReport done = RenderHereThenOnTheCluster(runner, listener);
    EXPECT_EQ(done.status, B_OK) << done.error;
    std::vector<TasksReported> progress = listener->Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().tasks, 1);
    ASSERT_TRUE(Exists(scenes + "/radiosity.png"));
    EXPECT_EQ(DifferingPixels(scenes + "/radiosity.png", here + "/radiosity.png"), 0);
    ExpectNothingLeft();
}
