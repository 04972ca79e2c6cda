// What the More panel holds in force, shown while the panel is closed, in a
// real X server with a window manager: the frames of an animation left in
// the panel, and the user's own options, after the scene in the title; and
// nothing at all when every choice is as an untouched panel leaves it.
#include "ProgramOnScreen.h"

#include "SettingsFolder.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace e2e_testing;
using settings_testing::Int32Bytes;
using settings_testing::SettingsFolder;
using settings_testing::TextBytes;
using testing_support::ArtifactFolder;
using testing_support::WaitUntil;
using testing_support::Watchdog;

namespace {

// The More.../Less... button, in the box's bottom right corner at the
// default size; with the panel open, 200 lower.
constexpr double MoreButtonX = 6 + 288 - 26;
constexpr double MoreButtonY = 6 + 133 - 18;
constexpr double LessButtonY = MoreButtonY + 200;

// Whether the condition comes to hold within limit.
bool TrueWithin(const std::function<bool()>& condition, std::chrono::seconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class HiddenChoices : public testing::Test {
protected:
    HiddenChoices()
    {
        // Deep, with blanks; letters beyond ASCII the program refuses in a
        // scene's path for now, as POV-Ray 3.7 cannot open it.
        folder = settings.HomeFolder() + "/My scenes/summer 2024";
        std::filesystem::create_directories(folder);
        scene = testing_support::WriteScene(folder, "glass.pov", testing_support::GlassScene);
        mkdir(settings.ConfigFolder().c_str(), 0700);
        testing_support::WriteFile(settings.SettingsFile(), "");
    }

    // The title once it is what the test waits for; what it was when the
    // wait gave up otherwise.
    std::string TitleBecomes(ProgramOnScreen& program, const std::string& title)
    {
        std::string shown;
        bool became = TrueWithin(
            [&] { return (shown = TitleOf(server, program.MainWindow())) == title; }, std::chrono::seconds(20));
        return became ? title : shown;
    }

    Watchdog watchdog { "the choices a closed panel hides", std::chrono::seconds(120) };
    XvfbServer server;
    SettingsFolder settings;
    std::string folder;
    std::string scene;
    const std::vector<std::string> path { "PATH=/usr/bin:/bin" };
};

}

TEST_F(HiddenChoices, TheClosedWindowShowsTheFramesAndOptionsInForceAfterTheScene)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    // Left so by the last run: the panel closed on an animation's frames and
    // an option of the user's.
    ASSERT_TRUE(settings.SetAttribute("moreshown", Int32Bytes(0)));
    ASSERT_TRUE(settings.SetAttribute("firstframe", Int32Bytes(8)));
    ASSERT_TRUE(settings.SetAttribute("lastframe", Int32Bytes(12)));
    ASSERT_TRUE(settings.SetAttribute("povoptions", TextBytes("  +WT1 ")));
    const std::string closed = "Scenecaster : glass.pov \u2014 frames 8\u201312, +WT1";

    ProgramOnScreen program(server, { scene }, path);
    std::string main = program.WaitForMainWindow(closed);
    ASSERT_FALSE(main.empty()) << program.Process().Errors();
    // The window is as tall as ever: the words are in its title.
    EXPECT_EQ(program.MainGeometry().height, 176);
    // The whole screen, for the title bar the window manager draws.
    server.Screenshot(ArtifactFolder() + "/e2e-hidden-choices-closed.png");

    // Open, the panel shows them itself; closed again, the title does.
    program.ClickAt(main, MoreButtonX, MoreButtonY);
    EXPECT_EQ(TitleBecomes(program, "Scenecaster : glass.pov"), "Scenecaster : glass.pov");
    WaitUntil([&] { return program.MainGeometry().height == 376; });
    program.ClickAt(main, MoreButtonX, LessButtonY);
    EXPECT_EQ(TitleBecomes(program, closed), closed);
    WaitUntil([&] { return program.MainGeometry().height == 176; });

    // The choices stay the user's, for the next start too.
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
    EXPECT_EQ(settings_testing::Int32Of(settings.Attribute("firstframe")), 8);
    EXPECT_EQ(settings_testing::Int32Of(settings.Attribute("lastframe")), 12);
}

TEST_F(HiddenChoices, WithEveryChoiceUntouchedTheWindowShowsNothingMore)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    ProgramOnScreen program(server, { scene }, path);
    std::string main = program.WaitForMainWindow("Scenecaster : glass.pov");
    ASSERT_FALSE(main.empty()) << program.Process().Errors();
    EXPECT_EQ(program.MainGeometry().height, 176);
    // Opened and closed, the panel is still untouched, and the title only
    // the scene's.
    program.ClickAt(main, MoreButtonX, MoreButtonY);
    WaitUntil([&] { return program.MainGeometry().height == 376; });
    program.ClickAt(main, MoreButtonX, LessButtonY);
    WaitUntil([&] { return program.MainGeometry().height == 176; });
    EXPECT_EQ(TitleBecomes(program, "Scenecaster : glass.pov"), "Scenecaster : glass.pov");
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
}
