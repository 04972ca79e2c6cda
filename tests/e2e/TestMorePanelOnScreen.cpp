// The More panel as a person uses it, in a real X server with a window
// manager and the real POV-Ray: More... clicked, an animation's frames
// typed, Render clicked, the picture of the last frame on the screen; and
// the panel, the window's height and the frames there again at the next
// start. Screenshots of the open panel before and after the render are
// left in build/test-artifacts/.
#include "ProgramOnScreen.h"

#include "SettingsFolder.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>


using namespace e2e_testing;
using settings_testing::Int32Of;
using settings_testing::SettingsFolder;
using testing_support::ArtifactFolder;
using testing_support::WaitUntil;
using testing_support::Watchdog;

namespace {

// Where the window's layout puts things, in its content area: the More
// button in the box's bottom right corner at the default size, and in the
// open panel (a box 3 in from the first box, from 128 down in it) the
// picture and the text of the two frame fields.
constexpr double MoreButtonX = 6 + 288 - 26;
constexpr double MoreButtonY = 6 + 133 - 18;
constexpr int PanelLeft = 6 + 3;
constexpr int PanelTop = 6 + 128;
constexpr int PictureX = PanelLeft + 5;
constexpr int PictureY = PanelTop + 6;
constexpr double FramesY = PanelTop + 56 + 2 * 22 + 10;
constexpr double FirstFrameX = PanelLeft + 5 + 76 + 20;
constexpr double LastFrameX = PanelLeft + 5 + 76 + 52 + 76 + 20;

}

TEST(MorePanelOnScreen, AnAnimationRenderedFromThePanelShowsItsLastFrameAndThePanelComesBackOpen)
{
    Watchdog watchdog("the More panel on screen", std::chrono::seconds(150));
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    SettingsFolder settings;
    std::string folder = settings.HomeFolder() + "/demo";
    std::string scene = testing_support::WriteScene(folder, "scenecaster-demo.pov", testing_support::DemoSceneText());
    const std::vector<std::string> path { "PATH=/usr/bin:/bin" };
    const std::string title = "Scenecaster : scenecaster-demo.pov";

    {
        ProgramOnScreen program(server, { scene }, path);
        std::string main = program.WaitForMainWindow(title);
        ASSERT_FALSE(main.empty()) << program.Process().Errors();
        EXPECT_EQ(program.MainGeometry().height, 176);
        program.ClickAt(main, MoreButtonX, MoreButtonY);
        WaitUntil([&] { return program.MainGeometry().height == 376; });
        program.PointerAway();
        auto picture = [&] { return Picture::Of(server, main).Region(PictureX, PictureY, 65, 45); };
        // Nothing is shown before the first render.
        WaitUntil([&] { return picture().Colours() == 1; });
        server.Screenshot(ArtifactFolder() + "/e2e-more-panel-before-render.png", main);

        program.ClickAt(main, FirstFrameX, FramesY);
        program.Type("1");
        program.ClickAt(main, LastFrameX, FramesY);
        program.Type("4");
        program.ClickRender();
        program.PointerAway();
        WaitUntil([&] {
            return testing_support::Exists(folder + "/scenecaster-demo4.png")
                && testing_support::ProcessesIn("/usr/bin/povray", folder).empty();
        });
        for (const char* leaf : { "scenecaster-demo1.png", "scenecaster-demo2.png", "scenecaster-demo3.png" })
            EXPECT_TRUE(testing_support::Exists(folder + "/" + leaf)) << leaf;
        // The last frame's picture, 16 by 16 at the default size.
        WaitUntil([&] { return picture().Colours() > 8; });
        server.Screenshot(ArtifactFolder() + "/e2e-more-panel-after-render.png", main);

        program.ClickCloseButton(main);
        EXPECT_EQ(program.Process().Wait(std::chrono::seconds(30)), 0) << program.Process().Errors();
        program.Process().WaitForStreamsToClose();
    }
    EXPECT_EQ(Int32Of(settings.Attribute("moreshown")), 1);
    EXPECT_EQ(Int32Of(settings.Attribute("height")), 375);
    EXPECT_EQ(Int32Of(settings.Attribute("firstframe")), 1);
    EXPECT_EQ(Int32Of(settings.Attribute("lastframe")), 4);

    // The next start: the window as tall as it was left, the panel in it.
    ProgramOnScreen again(server, { scene }, path);
    std::string main = again.WaitForMainWindow(title);
    ASSERT_FALSE(main.empty()) << again.Process().Errors();
    EXPECT_EQ(again.MainGeometry().height, 376);
    again.PointerAway();
    // The frame fields hold the numbers: their text shows.
    Picture fields = Picture::Of(server, main).Region(static_cast<int>(FirstFrameX) - 15,
        static_cast<int>(FramesY) - 7, 30, 14);
    EXPECT_GT(fields.Colours(), 2u);
    server.Screenshot(ArtifactFolder() + "/e2e-more-panel-restored.png", main);
    again.ClickCloseButton(main);
    EXPECT_EQ(again.Process().Wait(std::chrono::seconds(30)), 0) << again.Process().Errors();
}
