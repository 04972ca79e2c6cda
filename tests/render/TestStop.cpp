#include "render/Scenecaster.h"

#include "CapturedOutput.h"
#include "RenderTesting.h"
#include "RunFiles.h"
#include "ScopedVariable.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <thread>

using namespace render_testing;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

using testing_support::SlowScene;

namespace {

const char* const PovRay = "/usr/bin/povray";


// A POV-Ray in its place that runs long enough to be stopped, found by
// ProcessesIn("/bin/sleep", folder).
std::string WriteSleeper(const std::string& folder)
{
    std::string sleeper = folder + "/sleeper";
    testing_support::WriteFile(sleeper, "#!/bin/sh\nexec /bin/sleep 300\n");
    chmod(sleeper.c_str(), 0755);
    return sleeper;
}

bool SummonerAlive()
{
    return find_thread("POV-Ray summoner") >= 0;
}

// Whether the process has the file open.
bool HasOpen(int pid, const std::string& path)
{
    std::string wanted = testing_support::RealPath(path);
    std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    for (const std::string& descriptor : testing_support::EntriesOf(folder)) {
        char target[4096];
        ssize_t length = readlink((folder + "/" + descriptor).c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<size_t>(length)) == wanted)
            return true;
    }
    return false;
}

class Stopping : public testing::Test {
protected:
    Stopping()
        : scene(scenes / "scene.pov")
    {
    }

    Watchdog watchdog { "stopping", std::chrono::seconds(60) };
    TemporaryFolder scenes;
    std::string scene;
};

}

TEST_F(Stopping, WhileIdleDoesNothing)
{
    StandIn povray { "povray" };
    Scenecaster runner;
    Listening listening(runner);
    runner.Stop();
    runner.SetFilename(scene.c_str());
    runner.Stop();
    {
        ScopedVariable status("RECORDER_STATUS", "5");
        ASSERT_EQ(runner.Start(), 0);
        listening->WaitForReports(1);
    }
    WaitUntil([] { return !SummonerAlive(); });
    runner.Stop();
    EXPECT_EQ(runner.exitStatus, 5);
    EXPECT_EQ(listening->ReportsSoFar(), std::vector<status_t>({ 5 }));
}

TEST_F(Stopping, DuringALongRealRenderLeavesNoPovRayAndNoReport)
{
    testing_support::WriteFile(scene, SlowScene);
    ScopedVariable home("HOME", scenes.Path());
    ScopedVariable path("PATH", "/usr/bin:/bin");
    Scenecaster runner;
    Listening listening(runner);
    runner.SetFilename(scene.c_str());
    runner.SetWidth(4000);
    runner.SetHeight(4000);
    testing_support::Captured([&] {
        ASSERT_EQ(runner.Start(), 0);
        // POV-Ray keeps its render state beside the scene once it renders.
        WaitUntil([&] { return testing_support::Exists(scene + "-state"); });
        ASSERT_FALSE(ProcessesIn(PovRay, scenes.Path()).empty());
        runner.Stop();
        WaitUntil([&] { return ProcessesIn(PovRay, scenes.Path()).empty(); });
    });
    WaitUntil([] { return !SummonerAlive(); });
    // The user's own stop is no failure to tell them about.
    EXPECT_TRUE(listening->ReportsSoFar().empty());
    EXPECT_EQ(runner.exitStatus, 0);
    // The program never continues a render: the state POV-Ray kept for
    // that, megabytes of it, goes with the run, as does its error file.
    EXPECT_EQ(testing_support::EntriesOf(scenes.Path()), std::vector<std::string>({ "scene.pov" }));
}

TEST_F(Stopping, LeavesTheRenderStateAnotherPovRayStillWrites)
{
    // Two copies of the program render the same scene at once: the second
    // POV-Ray writes the same state file. Stopping the first must not take
    // it from the second; stopping the second then takes it away.
    testing_support::WriteFile(scene, SlowScene);
    ScopedVariable home("HOME", scenes.Path());
    ScopedVariable path("PATH", "/usr/bin:/bin");
    const std::string state = scene + "-state";
    auto first = std::make_unique<Scenecaster>();
    Scenecaster second;
    for (Scenecaster* runner : { first.get(), &second }) {
        runner->SetFilename(scene.c_str());
        runner->SetWidth(4000);
        runner->SetHeight(4000);
    }
    testing_support::Captured([&] {
        ASSERT_EQ(first->Start(), 0);
        WaitUntil([&] { return testing_support::Exists(state); });
        ASSERT_EQ(second.Start(), 0);
        // Both have it open once the second renders too.
        WaitUntil([&] {
            std::vector<int> running = ProcessesIn(PovRay, scenes.Path());
            return running.size() == 2 && HasOpen(running[0], state) && HasOpen(running[1], state);
        });
        first->Stop();
        // Freed, the runner lets the stopped run's summoner clear up first.
        first.reset();
        EXPECT_EQ(ProcessesIn(PovRay, scenes.Path()).size(), 1u);
        EXPECT_TRUE(testing_support::Exists(state));
        second.Stop();
        WaitUntil([&] { return ProcessesIn(PovRay, scenes.Path()).empty(); });
        WaitUntil([] { return !SummonerAlive(); });
    });
    EXPECT_EQ(testing_support::EntriesOf(scenes.Path()), std::vector<std::string>({ "scene.pov" }));
}

TEST_F(Stopping, LeavesARenderStateThatIsNotTheRunsOwn)
{
    // One an earlier day left, which this run never wrote: a stand-in that
    // only sleeps writes none.
    StandIn povray { "povray" };
    ScopedVariable sleep("RECORDER_SLEEP", "300");
    const std::string state = scenes / "scene.pov-state";
    testing_support::WriteFile(state, "an earlier day's render state");
    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    testing_support::Captured([&] {
        ASSERT_EQ(runner.Start(), 0);
        WaitUntil([&] { return !ProcessesIn(povray.Path(), scenes.Path()).empty(); });
        runner.Stop();
        WaitUntil([&] { return ProcessesIn(povray.Path(), scenes.Path()).empty(); });
    });
    WaitUntil([] { return !SummonerAlive(); });
    EXPECT_EQ(testing_support::ReadFile(state), "an earlier day's render state");
    EXPECT_EQ(testing_support::EntriesOf(scenes.Path()), std::vector<std::string>({ "scene.pov-state" }));
}

TEST_F(Stopping, AtAnyMomentAfterTheStartLeavesNothingBehind)
{
    StandIn povray { "povray" };
    ScopedVariable sleep("RECORDER_SLEEP", "300");
    Scenecaster runner;
    Listening listening(runner);
    runner.SetFilename(scene.c_str());
    testing_support::Captured([&] {
        for (int round = 0; round < 40; ++round) {
            ASSERT_EQ(runner.Start(), 0);
            // From before the summoner runs to well after the stand-in did.
            snooze(round * 250);
            runner.Stop();
            // A stand-in that was left behind sleeps past the watchdog.
            WaitUntil([&] { return ProcessesIn(povray.Path(), scenes.Path()).empty(); });
        }
    });
    WaitUntil([] { return !SummonerAlive(); });
    EXPECT_TRUE(listening->ReportsSoFar().empty());
}

TEST_F(Stopping, ARestartRightAfterAStopRunsAndReportsOnce)
{
    // The environment stays as it is while summoners may read it: the run
    // that is stopped starts a program that sleeps, the next the stand-in.
    StandIn povray { "povray" };
    ScopedVariable status("RECORDER_STATUS", "7");
    std::string sleeper = WriteSleeper(scenes.Path());
    Scenecaster runner;
    Listening listening(runner);
    runner.SetFilename(scene.c_str());
    testing_support::Captured([&] {
        for (int round = 0; round < 20; ++round) {
            runner.SetPovRayPath(sleeper.c_str());
            ASSERT_EQ(runner.Start(), 0);
            snooze(round * 250);
            runner.Stop();
            runner.SetPovRayPath(povray.Path().c_str());
            ASSERT_EQ(runner.Start(), 0);
            listening->WaitForReports(static_cast<size_t>(round) + 1);
        }
        WaitUntil([] { return !SummonerAlive(); });
    });
    EXPECT_EQ(listening->ReportsSoFar(), std::vector<status_t>(20, 7));
    WaitUntil([&] { return ProcessesIn("/bin/sleep", scenes.Path()).empty(); });
}

TEST_F(Stopping, ASummonerThatGetsGoingLateStillKnowsItsRunWasStopped)
{
    // A stopped summoner may reach its first lock only after the next Start,
    // more so while the window's setters keep taking the same lock. It must
    // still take itself for the run that was stopped: taken for the new run,
    // it would launch a team nobody starts or kills and hide the new run's
    // POV-Ray from the next Stop.
    StandIn povray { "povray" };
    ScopedVariable status("RECORDER_STATUS", "7");
    std::string sleeper = WriteSleeper(scenes.Path());
    Scenecaster runner;
    Listening listening(runner);
    runner.SetFilename(scene.c_str());
    const int descriptorsBefore = testing_support::CountOpenDescriptors();

    std::atomic<bool> done { false };
    std::thread window([&] {
        for (int turn = 0; !done; ++turn)
            runner.SetQuality(turn % 12);
    });
    constexpr int Rounds = 100;
    testing_support::Captured([&] {
        for (int round = 0; round < Rounds; ++round) {
            runner.SetPovRayPath(sleeper.c_str());
            ASSERT_EQ(runner.Start(), 0);
            runner.Stop();
            runner.SetPovRayPath(povray.Path().c_str());
            ASSERT_EQ(runner.Start(), 0);
            listening->WaitForReports(static_cast<size_t>(round) + 1);
            // A sleeper that a stale summoner hid from Stop would still run.
            runner.SetPovRayPath(sleeper.c_str());
            ASSERT_EQ(runner.Start(), 0);
            snooze(2000);
            runner.Stop();
        }
        WaitUntil([] { return !SummonerAlive(); });
    });
    done = true;
    window.join();
    EXPECT_EQ(listening->ReportsSoFar(), std::vector<status_t>(Rounds, 7));
    WaitUntil([&] { return ProcessesIn("/bin/sleep", scenes.Path()).empty(); });
    WaitUntil([&] { return testing_support::CountOpenDescriptors() == descriptorsBefore; });
}

TEST_F(Stopping, FreeingTheRunnerDuringARenderLeavesPovRayRunning)
{
    StandIn povray { "povray" };
    ScopedVariable sleep("RECORDER_SLEEP", "300");
    auto runner = std::make_unique<Scenecaster>();
    runner->SetFilename(scene.c_str());
    std::vector<int> running;
    testing_support::Captured([&] {
        ASSERT_EQ(runner->Start(), 0);
        WaitUntil([&] { return !(running = ProcessesIn(povray.Path(), scenes.Path())).empty(); });
    });
    ASSERT_EQ(running.size(), 1u);
    // The application quits while POV-Ray renders: the runner goes, only
    // once its summoner has, and POV-Ray goes on.
    runner.reset();
    EXPECT_FALSE(SummonerAlive());
    EXPECT_TRUE(testing_support::ProcessAlive(running.front()));
    kill(running.front(), SIGKILL);
    WaitUntil([&] { return ProcessesIn(povray.Path(), scenes.Path()).empty(); });
}

TEST_F(Stopping, SettersDuringLaunchesNeverTearTheCommandLine)
{
    StandIn povray { "povray" };
    TemporaryFolder other;
    const std::string first = scene;
    const std::string second = other / "other.pov";
    Scenecaster runner;
    Listening listening(runner);
    runner.SetFilename(first.c_str());

    std::atomic<bool> done { false };
    std::thread window([&] {
        for (int turn = 0; !done; ++turn) {
            runner.SetFilename(turn % 2 ? first.c_str() : second.c_str());
            runner.SetWidth(turn % 1000 + 1);
            runner.SetFatalStreamFile(turn % 2 ? "povrayfatal.txt" : "/var/tmp/povrayfatal.txt");
            (void)runner.GetLastErrorMsg();
        }
    });
    std::vector<std::vector<std::string>> records;
    testing_support::Captured([&] {
        for (size_t round = 1; round <= 30; ++round) {
            povray.ForgetRecord();
            ASSERT_EQ(runner.Start(), 0);
            listening->WaitForReports(round);
            records.push_back(testing_support::AsPovRayReadsThem(povray.Record()));
        }
    });
    done = true;
    window.join();

    for (const std::vector<std::string>& record : records) {
        ASSERT_EQ(record.size(), 13u);
        bool inFirst = record[2] == "+I" + first;
        const std::string& folder = inFirst ? scenes.Path() : other.Path();
        EXPECT_EQ(record[2], "+I" + (inFirst ? first : second));
        EXPECT_EQ(record[11], "+L" + folder);
        EXPECT_EQ(record[0], testing_support::RealPath(folder));
        EXPECT_EQ(testing_support::WithRunNumberHidden(record[10]), testing_support::RunsFatalArgument());
    }
}
