#include "app/Raydock.h"

#include "base/Messages.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/interface/DisplayEngine.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "render/Scenecaster.h"
#include "ui/RDWin.h"

#include "CapturedOutput.h"
#include "PrivateDesktop.h"
#include "ScopedVariable.h"
#include "StandIn.h"
#include "RunFiles.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

using testing_support::Captured;
using testing_support::ScopedVariable;
using testing_support::StandIn;
using testing_support::TemporaryFolder;
using testing_support::WaitUntil;
using testing_support::Watchdog;

namespace {

// Stands in for the main window as the runner's target: keeps every
// message it is sent.
class WindowStandIn : public BLooper {
public:
    WindowStandIn()
        : BLooper("main window stand-in")
    {
    }

    // Runs on the looper's own thread while a test thread may be searching the list, hence the
    // lock. What is kept is a copy of the message.
    void MessageReceived(BMessage* message) override
    {
        std::lock_guard guard(mutex);
        received.push_back(*message);
        changed.notify_all();
    }

    // Gives the first message of this kind, also when it came before the call, because the list is
    // searched before any waiting. Nothing is taken out, so asking again for the same kind gives
    // the same message.
    BMessage WaitFor(uint32 what)
    {
        std::unique_lock guard(mutex);
        for (;;) {
            for (const BMessage& message : received) {
                if (message.what == what)
                    return message;
            }
            // Lets go of the mutex while it sleeps, so that MessageReceived can add to the list.
            // After waking the whole search is repeated, since the new message may be of another
            // kind.
            changed.wait(guard);
        }
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<BMessage> received;
};

class Application : public testing::Test {
protected:
    Application()
        : scene(scenes / "glass.pov")
    {
    }

    ~Application() override
    {
        // The application is a local of the test's body and is gone by now, so its runner can no
        // longer send to this window. Quit is called with the looper locked and stands in place of
        // a delete.
        if (window) {
            window->Lock();
            window->Quit();
        }
    }

    // Listens for the end of a render in the main window's place.
    void ListenInsteadOfTheWindow(Raydock& application)
    {
        window = new WindowStandIn;
        window->Run();
        application.runner->SetTarget(window);
    }

    // Runs the application's loop here while another thread plays the
    // user, then quits it.
    testing_support::Output RunWhile(Raydock& application, const std::function<void()>& user)
    {
        // The main window is on screen before anything is captured: what
        // the display notes about showing it is not the program's output.
        kit::Display().Sync();
        return Captured([&] {
            // The user's thread must exist before Run, which holds this thread until the quit
            // arrives. The quit is posted after user() returns, so it stands in the queue behind
            // everything that user() posted.
            std::thread player([&] {
                user();
                application.PostMessage(B_QUIT_REQUESTED);
            });
            application.Run();
            // A std::thread that is destroyed without being joined ends the whole program.
            player.join();
        });
    }

    // Declared first and so destroyed last: it still stands while the other members are taken
    // down.
    Watchdog watchdog { "application" };
    TemporaryFolder scenes;
    std::string scene;
    // No test reads or writes the settings of the person running it.
    TemporaryFolder home;
    // Declared after the folder whose path it takes, and so destroyed before that folder.
    ScopedVariable homeFolder { "HOME", home.Path() };
    ScopedVariable configFolder { "XDG_CONFIG_HOME", home / "config" };
    // Null unless a test called ListenInsteadOfTheWindow, which is why the destructor asks first.
    WindowStandIn* window = nullptr;
};

}

TEST_F(Application, ARenderRequestWithoutASceneWritesTwoLinesStartsNothingAndTellsTheWindow)
{
    Raydock application;
    auto output = RunWhile(application, [&] {
        application.PostMessage(ZV_START_RENDER);
        // The window, told, puts up its alert: the one window besides it.
        WaitUntil([&] { return application.CountWindows() == 2; });
    });
    // The whole output is compared: a render that starts goes on to print its arguments from
    // argv[0], so this one line alone shows that none was started.
    EXPECT_EQ(output.out, "[Raydock::MessageReceived] ZV_START_RENDER\n");
    EXPECT_EQ(testing_support::ProgramErrors(output.err), "[Raydock::MessageReceived] ZV_START_RENDER error\n");
}

TEST_F(Application, AStopRequestWhileIdleWritesOneLine)
{
    Raydock application;
    auto output = RunWhile(application, [&] { application.PostMessage(ZV_STOP_RENDER); });
    EXPECT_EQ(output.out, "[Raydock::MessageReceived] ZV_STOP_RENDER\n");
    EXPECT_EQ(output.err, "");
}

TEST_F(Application, ARenderRequestRunsPovRayAndItsEndReachesTheWindow)
{
    StandIn povray("povray");
    Raydock application;
    ListenInsteadOfTheWindow(application);
    BPath path(scene.c_str());
    application.SetFile(&path);
    application.SetRenderSize(0, 240);
    ScopedVariable status("RECORDER_STATUS", "2");
    auto output = RunWhile(application, [&] {
        application.PostMessage(ZV_START_RENDER);
        // Holds back the quit that RunWhile posts next; otherwise the loop could end before the
        // render does.
        window->WaitFor(ZV_RENDER_DONE);
    });
    // rfind with position 0 tries only the beginning, so a result of 0 means that the output
    // starts with this text. What follows holds paths that differ from run to run.
    EXPECT_EQ(output.out.rfind("[Raydock::MessageReceived] ZV_START_RENDER\nargv[0] = ", 0), 0u) << output.out;
    std::vector<std::string> record = testing_support::AsPovRayReadsThem(povray.Record());
    // The record has one item ahead of the command line, so the program's path is at 1 and its
    // options start at 2.
    ASSERT_EQ(record.size(), 13u);
    EXPECT_EQ(record[1], povray.Path());
    EXPECT_EQ(record[2], "+I" + scene);
    // The width of 0 is refused, the height taken.
    EXPECT_EQ(record[3], "+W16");
    EXPECT_EQ(record[4], "+H240");
    EXPECT_EQ(application.runner->exitStatus, 2);
}

TEST_F(Application, TheMainWindowIsShownAndTargetedAtStart)
{
    Raydock application;
    ASSERT_NE(application.mainWindow, nullptr);
    EXPECT_FALSE(application.mainWindow->IsHidden());
    EXPECT_EQ(application.mainWindow->Title(), "Scenecaster 1.0.1");
    BLooper* looper = nullptr;
    application.runner->Target(&looper);
    EXPECT_EQ(looper, application.mainWindow);
    RunWhile(application, [] {});
}

TEST_F(Application, FilesOpenedWithTheApplicationGoOnToTheWindow)
{
    entry_ref first;
    entry_ref second;
    testing_support::WriteFile(scene, "");
    testing_support::WriteFile(scenes / "second.pov", "");
    ASSERT_EQ(get_ref_for_path(scene.c_str(), &first), B_OK);
    ASSERT_EQ(get_ref_for_path((scenes / "second.pov").c_str(), &second), B_OK);
    BMessage refs(B_REFS_RECEIVED);
    refs.AddRef("refs", &first);
    refs.AddRef("refs", &second);
    Raydock application;
    RDWin* mainWindow = application.mainWindow;
    RunWhile(application, [&] {
        application.PostMessage(&refs);
        // The window handles the files on its own thread, after the application has passed them
        // on. Its title is the sign that it has done so; quitting straight after the post could
        // come too early.
        WaitUntil([&] { return mainWindow->Title() == "Scenecaster : glass.pov"; });
    });
    // The window took the first file as the scene, on its own thread.
    ASSERT_TRUE(application.runner->fileName.has_value());
    EXPECT_EQ(*application.runner->fileName, scene);
}

TEST_F(Application, FilesThatArriveAfterTheWindowHasClosedAreDropped)
{
    testing_support::WriteFile(scene, "");
    entry_ref ref;
    ASSERT_EQ(get_ref_for_path(scene.c_str(), &ref), B_OK);
    BMessage refs(B_REFS_RECEIVED);
    refs.AddRef("refs", &ref);
    Raydock application;
    // The window goes without asking the application to quit.
    application.mainWindow->Lock();
    application.mainWindow->Quit();
    // The files are posted ahead of the quit, so the application meets them while its loop still
    // runs and its window is gone.
    RunWhile(application, [&] { application.PostMessage(&refs); });
    EXPECT_FALSE(application.runner->fileName.has_value());
}

TEST_F(Application, EditingOpensExactlyTheScenePath)
{
    // A desktop that knows no application for scenes.
    testing_support::PrivateDesktop desktop(home / "config");
    StandIn opener("xdg-open");
    // A shell given this name unquoted would split it at the blanks and the semicolon and run the
    // touch. Arriving as a single argument shows that no shell took it apart.
    std::string awkward = scenes / "my scene; $(touch pwned) 'ü'.pov";
    Raydock application;
    application.EditFile();  // no scene yet: nothing to open
    application.SetFile(awkward.c_str());
    application.EditFile();
    // Three items are the one ahead of the command line, the opener's path and the scene.
    WaitUntil([&] { return opener.Record().size() == 3; });
    EXPECT_EQ(opener.Record()[1], opener.Path());
    EXPECT_EQ(opener.Record()[2], awkward);
    EXPECT_FALSE(testing_support::Exists(scenes / "pwned"));
}

TEST_F(Application, QuittingDuringARenderLeavesPovRayRunning)
{
    StandIn povray("povray");
    ScopedVariable sleep("RECORDER_SLEEP", "300");
    // Made with new so that it can be destroyed before the checks: the process has to outlive the
    // application object, not just its loop.
    auto* application = new Raydock;
    application->SetFile(scene.c_str());
    std::vector<int> running;
    RunWhile(*application, [&] {
        application->PostMessage(ZV_START_RENDER);
        // The condition also keeps the process ids it finds, which are needed after the
        // application is gone.
        WaitUntil([&] { return !(running = testing_support::ProcessesIn(povray.Path(), scenes.Path())).empty(); });
    });
    delete application;
    ASSERT_EQ(running.size(), 1u);
    EXPECT_TRUE(testing_support::ProcessAlive(running.front()));
    // The application leaves the process running, so the test has to end it, and then waits until
    // it is gone before the temporary folders are removed.
    kill(running.front(), SIGKILL);
    WaitUntil([&] { return testing_support::ProcessesIn(povray.Path(), scenes.Path()).empty(); });
}
