// The program as a person runs it: build/scenecaster on a scene, in a real X
// server with a window manager, Enter pressed in its window, the image found
// beside the scene, and the window closed with the window manager's close
// shortcut.
#include "BellListener.h"
#include "ChildProcess.h"
#include "SettingsFolder.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>


using settings_testing::Int32Of;
using settings_testing::SettingsFolder;
using settings_testing::TextOf;
using testing_support::ChildProcess;
using testing_support::Watchdog;
using testing_support::XvfbServer;

TEST(Program, EnterInItsWindowRendersTheSceneItWasOpenedWith)
{
    Watchdog watchdog("program in Xvfb", std::chrono::seconds(120));
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    SettingsFolder settings;
    std::string folder = settings.HomeFolder() + "/demo";
    std::string scene = testing_support::WriteScene(folder, "scenecaster-demo.pov", testing_support::DemoSceneText());

    ChildProcess program({ SCENECASTER_PROGRAM, scene },
        { "DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", "PATH=/usr/bin:/bin",
            // No session bus: refused at once rather than searched for.
            "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/scenecaster-test-bus" });
    ASSERT_TRUE(program.Started());
    // The file it was opened with is the scene by the time the title says so.
    std::string id = server.WaitForVisibleWindow("^Scenecaster : scenecaster-demo.pov$");
    ASSERT_FALSE(id.empty()) << program.Errors();
    std::string info = server.Run("xwininfo -id " + id);
    EXPECT_NE(info.find("Width: 301\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 176\n"), std::string::npos) << info;

    e2e_testing::BellListener bells(server);
    ASSERT_TRUE(bells.Listening());
    server.Run("xdotool windowactivate --sync " + id + " key Return");
    std::string image = folder + "/scenecaster-demo.png";
    // The window beeps once it has taken POV-Ray's end.
    ASSERT_TRUE(bells.WaitForBells(1)) << program.Errors();
    int width = 0, height = 0;
    ASSERT_TRUE(testing_support::PngSize(image, &width, &height));
    // No size was chosen: POV-Ray's is the runner's default.
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    server.Screenshot(testing_support::ArtifactFolder() + "/program-window.png", id);

    server.Run("xdotool windowactivate --sync " + id + " key alt+F4");
    EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0) << program.Errors();
    EXPECT_NE(program.Output().find("[RDWin::MessageReceived] ZV_RENDER\n"), std::string::npos);
    EXPECT_EQ(TextOf(settings.Attribute("prev0")), scene);
    EXPECT_EQ(TextOf(settings.Attribute("opendir")), folder);
    EXPECT_EQ(Int32Of(settings.Attribute("width")), 300);
    EXPECT_EQ(Int32Of(settings.Attribute("height")), 175);
}
