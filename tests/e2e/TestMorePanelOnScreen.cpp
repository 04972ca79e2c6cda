// The More panel as a person uses it, in a real X server with a window
// manager and the real POV-Ray: More... clicked, an animation's frames
// typed, Render clicked, the picture of the last frame on the screen; and
// the panel, the window's height and the frames there again at the next
// start; and the picture of every type of image the panel offers.
// Screenshots of the open panel before and after the render are left in
// build/test-artifacts/.
#include "ProgramOnScreen.h"

#include "SettingsFolder.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <filesystem>


using namespace e2e_testing;
using settings_testing::Int32Bytes;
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

TEST(MorePanelOnScreen, EveryTypeOfImageShowsAsThePictureOfItsPng)
{
    Watchdog watchdog("every type's picture on screen", std::chrono::seconds(170));
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    SettingsFolder settings;
    std::string folder = settings.HomeFolder() + "/Pictures of every type";
    std::string scene = testing_support::WriteScene(folder, "scenecaster-demo.pov", testing_support::DemoSceneText());
    const std::vector<std::string> path { "PATH=/usr/bin:/bin" };
    const std::string title = "Scenecaster : scenecaster-demo.pov";
    struct Type {
        const char* name;
        int32_t place;  // in the format menu, as the settings keep it
        const char* leaf;
        // How far its picture may be from the PNG's: JPEG is lossy (the
        // demonstration scene's sharp edges move by up to 30 steps), and the
        // high dynamic range types are tone-mapped as POV-Ray encodes its
        // PNG, a step apart now and then.
        int fromPng;
    };
    const Type types[] = {
        { "PNG", 0, "scenecaster-demo.png", 0 },
        { "16-bit PNG", 1, "scenecaster-demo.png", 1 },
        { "JPEG", 2, "scenecaster-demo.jpg", 40 },
        { "Compressed Targa", 3, "scenecaster-demo.tga", 0 },
        { "Targa", 4, "scenecaster-demo.tga", 0 },
        { "PPM", 5, "scenecaster-demo.ppm", 0 },
        { "OpenEXR", 6, "scenecaster-demo.exr", 2 },
        { "Radiance HDR", 7, "scenecaster-demo.hdr", 2 },
        { "BMP", 8, "scenecaster-demo.bmp", 0 },
    };
    // The settings file, which the first start would make, made for the
    // format to be chosen in it before.
    std::filesystem::create_directories(settings.ConfigFolder());
    testing_support::WriteFile(settings.SettingsFile(), "");
    std::vector<Picture> pictures;
    for (const Type& type : types) {
        SCOPED_TRACE(type.name);
        watchdog.Stage(type.name);
        ASSERT_TRUE(settings.SetAttribute("imageformat", Int32Bytes(type.place)));
        // The panel open, as a window closed with it open leaves it.
        ASSERT_TRUE(settings.SetAttribute("moreshown", Int32Bytes(1)));
        ASSERT_TRUE(settings.SetAttribute("height", Int32Bytes(375)));
        std::filesystem::remove(folder + "/" + type.leaf);
        ProgramOnScreen program(server, { scene }, path);
        std::string main = program.WaitForMainWindow(title);
        ASSERT_FALSE(main.empty()) << program.Process().Errors();
        program.PointerAway();
        auto picture = [&] { return Picture::Of(server, main).Region(PictureX, PictureY, 65, 45); };
        // A new start shows no picture: the one that comes is this render's.
        WaitUntil([&] { return picture().Colours() == 1; });
        program.ClickRender();
        program.PointerAway();
        WaitUntil([&] {
            return testing_support::Exists(folder + "/" + type.leaf)
                && testing_support::ProcessesIn("/usr/bin/povray", folder).empty();
        });
        WaitUntil([&] { return picture().Colours() > 8; });
        // Drawn whole: the same twice running.
        Picture shown;
        WaitUntil([&] {
            Picture before = picture();
            shown = picture();
            return shown == before;
        });
        pictures.push_back(shown);
        program.ClickCloseButton(main);
        EXPECT_EQ(program.Process().Wait(std::chrono::seconds(30)), 0) << program.Process().Errors();
        program.Process().WaitForStreamsToClose();
    }
    for (size_t i = 0; i < std::size(types); ++i) {
        SCOPED_TRACE(types[i].name);
        EXPECT_LE(pictures[i].LargestDifference(pictures.front()), types[i].fromPng);
    }
}
