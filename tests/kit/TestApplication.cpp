/*
 * Checks how an application takes in messages, command lines and signals. The first test runs a
 * BApplication inside the test process and posts to it from another thread. The others start the
 * app-probe program, which prints a line for each hook it hears, and compare its whole output, so
 * both the set of calls and their order are fixed by the expected text.
 */
#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"

#include "ChildProcess.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

// Records what reaches each hook. Its fields are written during Run() on the calling thread and
// read there after Run() has returned, so they need no lock.
class Counting : public BApplication {
public:
    Counting()
        : BApplication("application/x-vnd.kit-test")
    {
    }

    void MessageReceived(BMessage* message) override
    {
        // The code is noted first and the message then handed on, so the base class still does its
        // usual work.
        codes.push_back(message->what);
        BApplication::MessageReceived(message);
    }
    void AboutRequested() override { ++abouts; }
    // CountNames() counts field names, not the refs inside them: a message with one "refs" field
    // adds 1 however many files it holds.
    void RefsReceived(BMessage* message) override { refs += message->CountNames(B_REF_TYPE); }

    std::vector<uint32> codes;
    int abouts = 0;
    int refs = 0;
};

// Runs the probe through the shell and returns its standard output once the pipe ends. Arguments
// are put in single quotes, which keeps spaces whole, but an argument must not contain a single
// quote itself.
std::string RunProbe(const std::vector<std::string>& arguments)
{
    std::string command = "'" + testing_support::HelperPath("app-probe") + "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    std::string output;
    // pclose as the deleter waits for the probe on every way out; a pipe that failed to open is
    // null, is not closed, and leaves the output empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 512> chunk;
    // A line longer than the buffer arrives in pieces, which the appending joins again.
    while (pipe && fgets(chunk.data(), chunk.size(), pipe.get()))
        output += chunk.data();
    return output;
}

}

TEST(Application, RunHandlesMessagesOnTheCallingThreadUntilQuit)
{
    Watchdog watchdog("ApplicationRun");
    Counting application;
    EXPECT_EQ(be_app, &application);
    // Posts from another thread while Run() holds this one. The order matters: 'late' comes after
    // the quit request, so it must stay unhandled.
    std::thread poster([] {
        be_app->PostMessage('one ');
        be_app->PostMessage(B_ABOUT_REQUESTED);
        BMessage refs(B_REFS_RECEIVED);
        entry_ref ref;
        get_ref_for_path("/tmp", &ref);
        refs.AddRef("refs", &ref);
        be_app->PostMessage(&refs);
        be_app->PostMessage('two ');
        be_app->PostMessage(B_QUIT_REQUESTED);
        be_app->PostMessage('late');
    });
    thread_id caller = find_thread(nullptr);
    // Run() handles messages on the thread that called it and returns that thread's id.
    EXPECT_EQ(application.Run(), caller);
    // The poster may still be posting 'late' when Run() returns, so it is joined while the
    // application still exists.
    poster.join();
    EXPECT_EQ(application.abouts, 1);
    EXPECT_EQ(application.refs, 1);
    ASSERT_GE(application.codes.size(), 2u);
    // The application's own codes reach MessageReceived, the platform's
    // go to their hooks, and nothing after the quit is handled.
    std::vector<uint32> own;
    for (uint32 code : application.codes) {
        if (code == 'one ' || code == 'two ' || code == 'late')
            own.push_back(code);
    }
    EXPECT_EQ(own, (std::vector<uint32> { 'one ', 'two ' }));
}

TEST(Application, FilesOnTheCommandLineArriveAsOneRefsMessage)
{
    Watchdog watchdog("CommandLineRefs");
    TemporaryFolder folder;
    std::string first = folder / "first scene.pov";
    std::string second = folder / "sécond.pov";
    testing_support::WriteFile(first, "");
    testing_support::WriteFile(second, "");
    // The two files leave the argument list, so the probe counts 2: its own name and the option
    // that is no file.
    std::string output = RunProbe({ first, second, "--not-a-file" });
    // The probe prints resolved paths, so the temporary folder is resolved too, in case it is
    // reached through a link.
    std::string real = testing_support::RealPath(folder.Path());
    EXPECT_EQ(output,
        "argv 2 [--not-a-file]\n"
        "ref " + real + "/first scene.pov\n"
        "ref " + real + "/sécond.pov\n"
        "ready\n"
        "quit requested\n"
        "done\n");
}

TEST(Application, ThePlatformOptionIsTheDisplaysAndNeverAFileToOpen)
{
    Watchdog watchdog("PlatformOption");
    TemporaryFolder folder;
    std::string scene = folder / "scene.pov";
    // Files named as the platforms are, as in a working folder of the user.
    std::string xcb = folder / "xcb";
    std::string wayland = folder / "wayland";
    // The files must exist. Otherwise the option's value would be passed over simply for naming no
    // file, and the test would not show that the option claims it.
    for (const std::string& file : { scene, xcb, wayland })
        testing_support::WriteFile(file, "");
    std::string real = testing_support::RealPath(folder.Path());
    const std::string onlyTheScene = "ref " + real + "/scene.pov\nready\nquit requested\ndone\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string heard;
    };
    // Covers the option before and after the scene, with one dash or two, given twice, and last
    // with no value. The final case has a longer option that merely begins the same, so it stays
    // in argv and the file after it is opened.
    const Case cases[] = {
        { { "-platform", xcb, scene }, onlyTheScene },
        { { scene, "--platform", wayland }, onlyTheScene },
        { { "-platform", xcb, "-platform", wayland, scene }, onlyTheScene },
        // Nothing after it: still the display's, and no file.
        { { scene, "-platform" }, onlyTheScene },
        // Only the option itself is the display's.
        { { "-platformtheme", xcb }, "argv 2 [-platformtheme]\nref " + real + "/xcb\nready\nquit requested\ndone\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        EXPECT_EQ(RunProbe(c.arguments), c.heard);
    }
}

TEST(Application, WithoutArgumentsOnlyReadyToRunArrives)
{
    Watchdog watchdog("NoArguments");
    // With nothing but the program's name there is no argv line at all, not one with a count of 1.
    EXPECT_EQ(RunProbe({}), "ready\nquit requested\ndone\n");
}

TEST(Application, TheSignalsThatEndAProgramBecomeAQuitRequest)
{
    Watchdog watchdog("QuitSignals");
    for (int signal : { SIGTERM, SIGINT, SIGHUP }) {
        // The probe waits until the signal comes, then quits as if asked.
        testing_support::ChildProcess probe({ testing_support::HelperPath("app-probe"), "--wait-for-a-signal" });
        // "ready" is printed from within Run(), so the signal meets an application that is already
        // handling messages.
        ASSERT_TRUE(probe.WaitForOutput("ready\n")) << signal;
        probe.Signal(signal);
        // An exit code of 0 means main() returned; a program ended by the signal itself would not
        // give it.
        EXPECT_EQ(probe.Wait(), 0) << signal;
        // The process can be gone while its last lines are still in the pipe, so the output is
        // compared after the streams have closed.
        probe.WaitForStreamsToClose();
        EXPECT_EQ(probe.Output(), "argv 2 [--wait-for-a-signal]\nready\nquit requested\ndone\n") << signal;
    }
}
