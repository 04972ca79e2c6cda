// POV-Ray's console: passed on byte for byte, read for progress, kept for
// the error alert.
#include "base/Messages.h"
#include "kit/app/Message.h"
#include "povray/PovRayConsole.h"
#include "render/ProgressMessages.h"
#include "render/Scenecaster.h"

#include "CapturedOutput.h"
#include "RenderTesting.h"
#include "ScopedVariable.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

using namespace render_testing;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

// Notes every progress report and the end of each render.
class ProgressRecorder : public BLooper {
public:
    void MessageReceived(BMessage* message) override
    {
        std::lock_guard guard(mutex);
        if (message->what == ZV_RENDER_PROGRESS)
            percents.push_back(message->FindInt32(ZV_FIELD_PERCENT));
        else if (message->what == ZV_RENDER_DONE)
            ++ends;
        changed.notify_all();
    }
    void WaitForEnds(int count)
    {
        std::unique_lock guard(mutex);
        changed.wait(guard, [&] { return ends >= count; });
    }
    std::vector<int32> Percents()
    {
        std::lock_guard guard(mutex);
        return percents;
    }
    // Waits until everything posted before the call has been handled.
    void Flush()
    {
        PostMessage('flsh');
        std::unique_lock guard(mutex);
        changed.wait_for(guard, std::chrono::milliseconds(50));
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int32> percents;
    int ends = 0;
};

// A looper for the object's life.
template <typename LooperType>
class Running {
public:
    Running()
        : looper(new LooperType)
    {
        looper->Run();
    }
    ~Running()
    {
        looper->Lock();
        looper->Quit();
    }
    LooperType* operator->() const { return looper; }
    LooperType* get() const { return looper; }

private:
    LooperType* looper;
};


// The text as one word of the shell's, whatever it holds.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Drops what differs from one run of POV-Ray to the next: lines that
// name times, and the progress it writes by the clock.
std::string WithoutClockedLines(const std::string& text)
{
    std::istringstream lines(text);
    std::string kept;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("Time") != std::string::npos || line.find("seconds") != std::string::npos
            || line.find("Rendered ") != std::string::npos)
            continue;
        kept += line + "\n";
    }
    return kept;
}

}

TEST(Console, StatusLinesBecomeProgressAndTheTextIsKeptAsATerminalShowsIt)
{
    // POV-Ray's last status is mostly 100%, but on a loaded machine it can
    // finish after writing 99%.
    for (int lastPercent : { 100, 99 }) {
        SCOPED_TRACE("last status at " + std::to_string(lastPercent) + "%");
        Watchdog watchdog("ConsoleParsing");
        Running<ProgressRecorder> recorder;
        kit::Messenger target;
        ASSERT_EQ(kit::Messenger::Make(nullptr, recorder.get(), &target), B_OK);
        PovRayConsole console(ProgressMessages(target));

        std::string stream = "==== [Parsing...] ====\n==== [Rendering...] ====\n";
        std::string lastStatus;
        for (int pixels = 0; pixels <= lastPercent * 10; pixels += 10) {
            if (pixels % 50 != 0 && pixels != lastPercent * 10)
                continue;
            lastStatus = "Rendered " + std::to_string(pixels) + " of 1000 pixels (" + std::to_string(pixels / 10)
                + "%)";
            stream += lastStatus + "\r";
        }
        stream += "\nRender Statistics\nFile 'a.pov' line 2: Parse Error: none\n";
        auto output = testing_support::Captured([&] {
            // In chunks that split lines and status lines anywhere.
            for (size_t at = 0; at < stream.size(); at += 7)
                console.Feed(stream.data() + at, std::min<size_t>(7, stream.size() - at));
        });
        EXPECT_EQ(output.err, stream);

        recorder->Flush();
        std::vector<int32> percents = recorder->Percents();
        // All at once, the spacing lets only the first and the last through.
        ASSERT_EQ(percents.size(), 2u);
        EXPECT_EQ(percents.front(), 0);
        EXPECT_EQ(percents.back(), lastPercent);

        EXPECT_EQ(console.Tail(),
            "==== [Parsing...] ====\n==== [Rendering...] ====\n" + lastStatus
                + "\nRender Statistics\nFile 'a.pov' line 2: Parse Error: none\n");
    }
}

TEST(Console, TheTailKeepsTheLastKilobytes)
{
    PovRayConsole console;
    testing_support::Captured([&] {
        for (int i = 0; i < 2000; ++i) {
            std::string line = "line " + std::to_string(i) + "\n";
            console.Feed(line.data(), line.size());
        }
    });
    std::string tail = console.Tail();
    EXPECT_LE(tail.size(), PovRayConsole::TailLimit);
    EXPECT_GT(tail.size(), PovRayConsole::TailLimit - 20);
    EXPECT_TRUE(tail.ends_with("line 1999\n"));
    EXPECT_TRUE(tail.starts_with("line ")) << "only whole lines";
}

TEST(Console, TheTailLeavesOutPovRaysBannerAndCredits)
{
    // How POV-Ray 3.7 begins every run, shortened, then the end of a run it
    // could not write its files in: a warning before the banner, wrapped
    // lines in it, the libraries' paragraph last.
    const std::string banner = "povray: cannot open the user configuration file /home/u/.povray/3.7/povray.conf\n"
                               "Persistence of Vision(tm) Ray Tracer Version 3.7.0.10.unofficial (g++ @\n"
                               " x86_64-pc-linux-gnu)\n"
                               " amd64 / i386 Build Daemon (x86-ubc-01) <buildd_amd64-x86-ubc-01@buildd.debian.o\n"
                               "rg> for Debian <www.debian.org>\n"
                               "\n"
                               "Other contributors are listed in the documentation.\n"
                               "\n"
                               "Support libraries used by POV-Ray:\n"
                               "  ZLib 1.2.13, Copyright 1995-2012 Jean-loup Gailly and Mark Adler\n"
                               "  OpenEXR 3.1.5 and Imath 3.1.5, Copyright (c) Contributors to the OpenEXR\n"
                               " Project.\n"
                               "\n";
    const std::string failure = "Cannot open file 'povrayfatal.txt' for output.\n"
                                "Cannot open file 'povrayfatal.txt' for output.\r\n"
                                "Render failed\n";
    const std::string shown = "Cannot open file 'povrayfatal.txt' for output.\n"
                              "Cannot open file 'povrayfatal.txt' for output.\n"
                              "Render failed\n";
    struct Case {
        const char* what;
        std::string stream;
        std::string tail;
    };
    const std::vector<Case> cases = {
        { "a failure after the banner", banner + "\n" + failure, shown },
        { "no more than the banner", banner, "" },
        // A POV-Ray that writes no banner (it failed on its options first)
        // keeps all it said.
        { "no banner", "Problem with option setting\nFailed to parse command-line option\n",
            "Problem with option setting\nFailed to parse command-line option\n" },
        // Nor are POV-Ray's words about its missing configuration files,
        // which it writes first in nearly every run.
        { "no banner after a missing configuration",
            "povray: cannot open the user configuration file /home/user name/.povray/3.7/povray.conf: No such file "
            "or directory\n"
            "povray: cannot open the system configuration file /etc/povray/3.7/povray.conf: No such file or "
            "directory\n"
            "\n"
            "Problem with option setting\npovray +I/home/u/a.pov +HIfoo bar\nFailed to parse command-line option\n",
            "Problem with option setting\npovray +I/home/u/a.pov +HIfoo bar\nFailed to parse command-line option\n" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        PovRayConsole console;
        testing_support::Captured([&] { console.Feed(test.stream.data(), test.stream.size()); });
        EXPECT_EQ(console.Tail(), test.tail);
    }
}

TEST(Console, TheTailNamesNoneOfTheProgramsOwnFiles)
{
    // The run's fatal-error file is the program's own business: a line of
    // POV-Ray's that names it is left out, and every byte still passes on.
    const std::string stream = "Problem with option setting\n"
                               "/usr/bin/povray +Ia.pov -D +GF.povrayfatal-4242-7.txt +L. +Zgarbage\n"
                               "Cannot open file '.povrayfatal-4242-7.txt' for output.\n"
                               "Cannot open file '.povrayfatal-4242-7.txt' for output.\n"
                               "Render failed\n";
    PovRayConsole console;
    console.LeaveOut(".povrayfatal-4242-7.txt");
    auto output = testing_support::Captured([&] { console.Feed(stream.data(), stream.size()); });
    EXPECT_EQ(console.Tail(),
        "Problem with option setting\n/usr/bin/povray +Ia.pov -D +L. +Zgarbage\nRender failed\n");
    EXPECT_EQ(output.err, stream);
}

// Renders scene through runner, with recorder as its target, until the
// render has ended; what was printed meanwhile.
testing_support::Output RenderToTheEnd(Scenecaster& runner, ProgressRecorder* recorder, const std::string& scene)
{
    runner.SetTarget(nullptr, recorder);
    runner.SetFilename(scene.c_str());
    return testing_support::Captured([&] {
        ASSERT_EQ(runner.Start(), 0);
        recorder->WaitForEnds(1);
    });
}

class ConsoleOfRealPovRay : public testing::Test {
protected:
    Watchdog watchdog { "console of the real POV-Ray", std::chrono::seconds(120) };
    TemporaryFolder scenes;
    ScopedVariable home { "HOME", scenes.Path() };
    ScopedVariable path { "PATH", "/usr/bin:/bin" };
};

TEST_F(ConsoleOfRealPovRay, ARenderReportsIncreasingPercentagesEndingAtPovRaysLastStatus)
{
    std::string scene = scenes / "progress.pov";
    testing_support::WriteFile(scene, testing_support::GlassScene);
    Scenecaster runner;
    Running<ProgressRecorder> recorder;
    // A render of a few seconds, on one thread: on all of a machine's
    // processors it can be over before the second report is due.
    runner.SetWidth(1280);
    runner.SetHeight(960);
    runner.SetThreads(1);
    auto output = RenderToTheEnd(runner, recorder.get(), scene);
    std::vector<int32> percents = recorder->Percents();
    ASSERT_GE(percents.size(), 3u);
    for (size_t i = 1; i < percents.size(); ++i)
        EXPECT_GT(percents[i], percents[i - 1]);
    // The last report is POV-Ray's last status, which is mostly 100% but on
    // a loaded machine can be 99%.
    size_t last = output.err.rfind("%)");
    ASSERT_NE(last, std::string::npos);
    int lastWritten = std::stoi(output.err.substr(output.err.rfind('(', last) + 1));
    EXPECT_GE(lastWritten, 99);
    EXPECT_EQ(percents.back(), lastWritten) << runner.GetConsoleTail();
    EXPECT_EQ(runner.exitStatus.load(), 0);
}

TEST_F(ConsoleOfRealPovRay, PassesPovRaysTextOnAsADirectRunPrintsIt)
{
    std::string scene = scenes / "same.pov";
    testing_support::WriteFile(scene, testing_support::GlassScene);
    // One worker thread makes POV-Ray's statistics the same from run to run.
    testing_support::WriteFile(scenes / "povray.ini", "Work_Threads=1\n");
    Scenecaster runner;
    Running<ProgressRecorder> recorder;
    runner.SetWidth(64);
    runner.SetHeight(48);
    auto throughRunner = RenderToTheEnd(runner, recorder.get(), scene);
    // By hand with the arguments the runner traced, as they are, in the
    // scene's folder.
    std::string direct = "cd " + ShellQuoted(scenes.Path()) + " &&";
    std::istringstream trace(throughRunner.out);
    for (std::string line; std::getline(trace, line);) {
        size_t open = line.find(" = \"");
        if (line.starts_with("argv[") && open != std::string::npos && line.back() == '"')
            direct += " " + ShellQuoted(line.substr(open + 4, line.size() - open - 5));
    }
    ASSERT_NE(direct.find("/usr/bin/povray"), std::string::npos) << throughRunner.out;
    auto byHand = testing_support::Captured([&] { ASSERT_EQ(std::system(direct.c_str()), 0); });
    std::string ours = WithoutClockedLines(throughRunner.err);
    EXPECT_GT(ours.size(), 2000u);
    EXPECT_EQ(ours, WithoutClockedLines(byHand.err));
}

TEST_F(ConsoleOfRealPovRay, AFailureWithoutAnErrorFileLeavesItsReasonInTheTail)
{
    // POV-Ray cannot write its image where a folder stands in its place,
    // and its fatal-error file holds nothing then.
    std::string folder = scenes / "blocked";
    mkdir(folder.c_str(), 0755);
    std::string scene = folder + "/locked.pov";
    testing_support::WriteFile(scene, testing_support::GlassScene);
    mkdir((folder + "/locked.png").c_str(), 0755);
    Scenecaster runner;
    Running<ProgressRecorder> recorder;
    RenderToTheEnd(runner, recorder.get(), scene);
    EXPECT_NE(runner.exitStatus.load(), 0);
    EXPECT_EQ(runner.GetLastErrorMsg(), "");
    EXPECT_TRUE(runner.LastErrorIsPovRays());
    std::string tail = runner.GetConsoleTail();
    EXPECT_NE(tail.find("Cannot open file"), std::string::npos) << tail;
    EXPECT_NE(tail.find("Render failed"), std::string::npos) << tail;
    // Without the banner every run starts with.
    EXPECT_EQ(tail.find("Persistence of Vision"), std::string::npos) << tail;
    EXPECT_EQ(tail.find("Support libraries"), std::string::npos) << tail;
}

TEST_F(ConsoleOfRealPovRay, StoppingMidRenderLeavesNoReaderOrPipe)
{
    std::string scene = scenes / "long.pov";
    testing_support::WriteFile(scene, testing_support::GlassScene);
    int threadsBefore = testing_support::CountThreads();
    int descriptorsBefore = testing_support::CountOpenDescriptors();
    {
        Scenecaster runner;
        Running<ProgressRecorder> recorder;
        runner.SetTarget(nullptr, recorder.get());
        runner.SetFilename(scene.c_str());
        runner.SetWidth(1600);
        runner.SetHeight(1200);
        testing_support::Captured([&] {
            for (int round = 0; round < 3; ++round) {
                ASSERT_EQ(runner.Start(), 0);
                WaitUntil([&] { return !recorder->Percents().empty(); });
                runner.Stop();
                WaitUntil([&] { return ProcessesIn("/usr/bin/povray", scenes.Path()).empty(); });
            }
        });
    }
    WaitUntil([&] { return testing_support::CountThreads() <= threadsBefore; });
    EXPECT_EQ(testing_support::CountThreads(), threadsBefore);
    EXPECT_EQ(testing_support::CountOpenDescriptors(), descriptorsBefore);
}
