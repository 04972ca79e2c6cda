#include "app/Raydock.h"

#include "app/Messages.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/interface/Window.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "render/Scenecaster.h"

#include "CapturedOutput.h"
#include "ScopedVariable.h"
#include "StandIn.h"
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

// Stands in for the main window: a hidden window at the main window's first
// frame that keeps every message it is sent.
class WindowStandIn : public BWindow {
public:
    WindowStandIn()
        : BWindow(BRect(50, 50, 350, 225), "main window stand-in", B_TITLED_WINDOW, 0)
    {
    }

    void MessageReceived(BMessage* message) override
    {
        std::lock_guard guard(mutex);
        received.push_back(*message);
        changed.notify_all();
    }

    BMessage WaitFor(uint32 what)
    {
        std::unique_lock guard(mutex);
        for (;;) {
            for (const BMessage& message : received) {
                if (message.what == what)
                    return message;
            }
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

    // Plays the main window's part: the stand-in window becomes the
    // runner's target, as the application does with its real one. The
    // application closes it with its other windows as it goes.
    void AttachWindow(Raydock& application)
    {
        window = new WindowStandIn;
        window->Run();
        application.mainWindow = window;
        application.runner->SetTarget(window);
    }

    // Runs the application's loop here while another thread plays the
    // user, then quits it.
    testing_support::Output RunWhile(Raydock& application, const std::function<void()>& user)
    {
        return Captured([&] {
            std::thread player([&] {
                user();
                application.PostMessage(B_QUIT_REQUESTED);
            });
            application.Run();
            player.join();
        });
    }

    Watchdog watchdog { "application" };
    TemporaryFolder scenes;
    std::string scene;
    // No test reads or writes the settings of the person running it.
    TemporaryFolder home;
    ScopedVariable homeFolder { "HOME", home.Path() };
    ScopedVariable configFolder { "XDG_CONFIG_HOME", home / "config" };
    WindowStandIn* window = nullptr;
};

}

TEST_F(Application, ARenderRequestWithoutASceneWritesTwoLinesAndStartsNothing)
{
    Raydock application;
    auto output = RunWhile(application, [&] { application.PostMessage(ZV_START_RENDER); });
    EXPECT_EQ(output.out, "[Raydock::MessageReceived] ZV_START_RENDER\n");
    EXPECT_EQ(output.err, "[Raydock::MessageReceived] ZV_START_RENDER error\n");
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
    AttachWindow(application);
    BPath path(scene.c_str());
    application.SetFile(&path);
    application.SetRenderSize(0, 240);
    ScopedVariable status("RECORDER_STATUS", "2");
    auto output = RunWhile(application, [&] {
        application.PostMessage(ZV_START_RENDER);
        window->WaitFor(ZV_RENDER_DONE);
    });
    EXPECT_EQ(output.out.rfind("[Raydock::MessageReceived] ZV_START_RENDER\nargv[0] = ", 0), 0u) << output.out;
    std::vector<std::string> record = povray.Record();
    ASSERT_EQ(record.size(), 13u);
    EXPECT_EQ(record[1], povray.Path());
    EXPECT_EQ(record[2], "+I" + scene);
    // The width of 0 is refused, the height taken.
    EXPECT_EQ(record[3], "+W16");
    EXPECT_EQ(record[4], "+H240");
    EXPECT_EQ(application.runner->exitStatus, 2);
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
    {
        // Without a window there is nobody to tell.
        Raydock application;
        RunWhile(application, [&] { application.PostMessage(&refs); });
    }
    Raydock application;
    AttachWindow(application);
    BMessage forwarded;
    RunWhile(application, [&] {
        application.PostMessage(&refs);
        forwarded = window->WaitFor(B_REFS_RECEIVED);
    });
    entry_ref ref;
    ASSERT_EQ(forwarded.FindRef("refs", 0, &ref), B_OK);
    EXPECT_EQ(BPath(&ref), BPath(scene.c_str()));
    ASSERT_EQ(forwarded.FindRef("refs", 1, &ref), B_OK);
    EXPECT_EQ(BPath(&ref), BPath((scenes / "second.pov").c_str()));
}

TEST_F(Application, EditingOpensExactlyTheScenePath)
{
    StandIn opener("xdg-open");
    std::string awkward = scenes / "my scene; $(touch pwned) 'ü'.pov";
    Raydock application;
    application.EditFile();  // no scene yet: nothing to open
    application.SetFile(awkward.c_str());
    application.EditFile();
    WaitUntil([&] { return opener.Record().size() == 3; });
    EXPECT_EQ(opener.Record()[1], opener.Path());
    EXPECT_EQ(opener.Record()[2], awkward);
    EXPECT_FALSE(testing_support::Exists(scenes / "pwned"));
}

TEST_F(Application, QuittingDuringARenderLeavesPovRayRunning)
{
    StandIn povray("povray");
    ScopedVariable sleep("RECORDER_SLEEP", "300");
    auto* application = new Raydock;
    application->SetFile(scene.c_str());
    std::vector<int> running;
    RunWhile(*application, [&] {
        application->PostMessage(ZV_START_RENDER);
        WaitUntil([&] { return !(running = testing_support::ProcessesIn(povray.Path(), scenes.Path())).empty(); });
    });
    delete application;
    ASSERT_EQ(running.size(), 1u);
    EXPECT_TRUE(testing_support::ProcessAlive(running.front()));
    kill(running.front(), SIGKILL);
    WaitUntil([&] { return testing_support::ProcessesIn(povray.Path(), scenes.Path()).empty(); });
}
