// The program as a person meets it on a desktop: build/scenecaster in a real
// X server with a window manager, driven only with the pointer and the
// keyboard, and judged by what shows on the screen, what lands on the disk
// and what the program says on its standard output.
#include "ProgramOnScreen.h"

#include "povray/PovRayErrorPlace.h"

#include "BellListener.h"
#include "PrivateDesktop.h"
#include "RunFiles.h"
#include "SettingsFolder.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>

using namespace e2e_testing;
using settings_testing::Bytes;
using settings_testing::Int32Of;
using settings_testing::SettingsFolder;
using settings_testing::TextOf;
using testing_support::ArtifactFolder;
using testing_support::Watchdog;
using testing_support::WaitUntil;

namespace {

const char* const FirstTitle = "Scenecaster 1.0.1";
const std::string LeadIn = "POV-Ray returned an error with the following message :\n\n";

std::pair<int, int> ImageSize(const std::string& path)
{
    int width = 0, height = 0;
    testing_support::PngSize(path, &width, &height);
    return { width, height };
}

// Saves the window as drawn as a test artefact and gives its size.
std::pair<int, int> Screenshot(const XvfbServer& server, const std::string& window, const std::string& name)
{
    std::string file = ArtifactFolder() + "/" + name;
    unlink(file.c_str());
    server.Screenshot(file, window);
    return ImageSize(file);
}

class AsAUserMeetsIt : public testing::Test {
protected:
    AsAUserMeetsIt()
    {
        mkdir(scenes.c_str(), 0700);
    }

    ~AsAUserMeetsIt() override
    {
        // A render goes on when the program ends, and a test that failed
        // half-way ended it: its POV-Ray goes with the test.
        for (int pid : testing_support::ProcessesIn("/usr/bin/povray", scenes))
            kill(pid, SIGKILL);
    }

    // A scene file in the user's scenes folder.
    std::string Scene(const std::string& leaf, const std::string& text = testing_support::GlassScene)
    {
        testing_support::WriteFile(scenes + "/" + leaf, text);
        return scenes + "/" + leaf;
    }

    // Waits until the window beeps, having taken POV-Ray's end; the size
    // of the image it wrote.
    std::pair<int, int> RenderedImage(const std::string& image)
    {
        EXPECT_TRUE(bells.WaitForBells(++renders)) << "no beep after render " << renders;
        return ImageSize(image);
    }

    Watchdog watchdog { "the program as a user meets it", std::chrono::seconds(150) };
    XvfbServer server;
    BellListener bells { server };
    int renders = 0;
    SettingsFolder settings;
    std::string scenes = settings.HomeFolder() + "/scenes";
    // POV-Ray is the system's; nothing else of the machine's PATH counts.
    std::vector<std::string> path { "PATH=/usr/bin:/bin" };
};

}

TEST_F(AsAUserMeetsIt, AFirstRunIsChosenRenderedAndClosedAndTheNextStartsWhereItEnded)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    std::string glass = Scene("glass.pov");
    std::string other = Scene("other.pov");
    Geometry last;
    {
        ProgramOnScreen program(server, {}, path);
        ASSERT_TRUE(program.Process().Started());
        std::string main = program.WaitForMainWindow(FirstTitle);
        // No settings yet: the window opens where and as large as the
        // defaults say, 300 by 175 bounds, which is 301 by 176 pixels.
        EXPECT_EQ(program.MainGeometry(), (Geometry { 50, 50, 301, 176 }));
        EXPECT_EQ(Screenshot(server, main, "e2e-main-window.png"), std::make_pair(301, 176));

        // A size of one's own, in the dialog that "Custom..." opens beside
        // the window.
        std::string dialog = program.OpenCustomSizeDialog();
        EXPECT_EQ(GeometryOf(server, dialog), (Geometry { 70, 70, 151, 136 }));
        EXPECT_EQ(Screenshot(server, dialog, "e2e-size-dialog.png"), std::make_pair(151, 136));
        program.EnterCustomSize(dialog, "240", "180");
        WaitUntilUnmapped(server, dialog);
        ASSERT_TRUE(program.Process().WaitForOutput("RDPrefs::SetSize : width=240 height=180\n"));

        // The scene, typed into the file dialog.
        program.BrowseTo(glass);
        EXPECT_EQ(WaitForWindowTitled(server, "Scenecaster : glass.pov"), main);
        // Quality 4 and anti-aliasing off, from their menus, which open on
        // 9 and on "On".
        program.ChooseFromMenu(2, 4, 9);
        program.ChooseFromMenu(3, 0, 1);

        program.ClickRender();
        EXPECT_EQ(RenderedImage(scenes + "/glass.png"), std::make_pair(240, 180));
        std::string output = program.Process().Output();
        EXPECT_NE(output.find("[RDWin::MessageReceived] ZV_RENDER\n[Raydock::MessageReceived] ZV_START_RENDER\n"),
            std::string::npos)
            << output;
        for (const char* argument : { "\"+I", "\"+W240\"", "\"+H180\"", "\"+Q4\"", "\"-A\"", "\"-D\"" })
            EXPECT_NE(output.find(argument), std::string::npos) << argument;

        // The wheel turned over the window, right of the menu fields, is
        // only noted.
        program.ClickAt(main, 280, 80, 4);
        EXPECT_TRUE(program.Process().WaitForOutput("Wheel moved : -1.000000\n"));

        // The window dragged by its title bar and made larger by its
        // corner, as a person does it.
        Geometry start = program.MainGeometry();
        program.Drag(start.x + 100, start.y - 10, start.x + 300, start.y + 190);
        WaitUntil([&] { return program.MainGeometry().x == start.x + 200; });
        Geometry moved = program.MainGeometry();
        FrameExtents frame = FrameExtentsOf(server, main);
        program.Drag(moved.x + moved.width + frame.right - 3, moved.y + moved.height + frame.bottom - 2,
            moved.x + moved.width + 100, moved.y + moved.height + 80);
        WaitUntil([&] { return program.MainGeometry().width > moved.width + 50; });
        last = program.MainGeometry();

        EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
    }

    // What the user would find in the settings file's attributes.
    EXPECT_EQ(Int32Of(settings.Attribute("xpos")), last.x);
    EXPECT_EQ(Int32Of(settings.Attribute("ypos")), last.y);
    EXPECT_EQ(Int32Of(settings.Attribute("width")), last.width - 1);
    EXPECT_EQ(Int32Of(settings.Attribute("height")), last.height - 1);
    EXPECT_EQ(Int32Of(settings.Attribute("language")), 0);
    EXPECT_EQ(TextOf(settings.Attribute("opendir")), scenes);
    EXPECT_EQ(TextOf(settings.Attribute("prev0")), glass);
    EXPECT_EQ(settings.Attribute("prev1"), std::nullopt);
    Bytes size = settings_testing::Int32Bytes(240);
    Bytes height = settings_testing::Int32Bytes(180);
    size.insert(size.end(), height.begin(), height.end());
    EXPECT_EQ(settings.Attribute("size0"), size);

    // The next start: the same frame, the scene in the file menu, the size
    // in the size menu and the file dialog in the scenes folder.
    unlink((scenes + "/glass.png").c_str());
    {
        ProgramOnScreen program(server, {}, path);
        std::string main = program.WaitForMainWindow(FirstTitle);
        EXPECT_EQ(program.MainGeometry(), last);
        std::string output = program.Process().Output();
        EXPECT_NE(output.find("RDWin::RDWin() : GetPovFile[0] = " + glass + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find("RDPrefs::GetSize : index=0 width=240 height=180\n"), std::string::npos) << output;

        program.ChooseFromMenu(0, 0);
        WaitForWindowTitled(server, "Scenecaster : glass.pov");
        // The size of the last run is marked again.
        program.ChooseFromMenu(1, 7, 7);
        // Enter presses Render, the window's default button.
        program.PressIn(main, "Return");
        EXPECT_EQ(RenderedImage(scenes + "/glass.png"), std::make_pair(240, 180));

        // Only the leaf: the dialog opens where the last scene was.
        program.BrowseTo("other.pov", 0);
        WaitForWindowTitled(server, "Scenecaster : other.pov");
        EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
    }
    EXPECT_EQ(TextOf(settings.Attribute("prev0")), other);
    EXPECT_EQ(TextOf(settings.Attribute("prev1")), glass);
    EXPECT_EQ(Int32Of(settings.Attribute("xpos")), last.x);
    EXPECT_EQ(Int32Of(settings.Attribute("width")), last.width - 1);
}

TEST_F(AsAUserMeetsIt, RenderReadsStopWhilePovRayRunsAndStopEndsIt)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    std::string slow = Scene("slow.pov", testing_support::SlowScene);
    ProgramOnScreen program(server, { slow }, path);
    std::string main = program.WaitForMainWindow("Scenecaster : slow.pov");
    program.PointerAway();
    Geometry area = program.RenderButtonArea();
    auto button = [&] { return Picture::Of(server, main).Region(area.x, area.y, area.width, area.height); };
    Picture render = button();
    ASSERT_FALSE(render.Empty());
    ASSERT_GT(render.Colours(), 2u) << "the button shows no label";

    program.PressIn(main, "Return");
    WaitUntil([&] { return !testing_support::ProcessesIn("/usr/bin/povray", scenes).empty(); });
    // The label has changed, and changes back once Stop! is pressed.
    WaitUntil([&] { return !(button() == render); });
    program.PressIn(main, "Return");
    WaitUntil([&] { return testing_support::ProcessesIn("/usr/bin/povray", scenes).empty(); });
    WaitUntil([&] { return button() == render; });
    EXPECT_TRUE(program.Process().WaitForOutput("[Raydock::MessageReceived] ZV_STOP_RENDER\n"));
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
}

TEST_F(AsAUserMeetsIt, PovRaysErrorComesUpInAnAlertWhoseTextCanBeCopiedAndEnterPutsItAway)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    std::string broken = Scene("broken.pov", "camera { location <0, 0, -3> look_at 0 }\n"
                                             "sphere { 0, 1 pigment { color rgb 1 }\n");
    ProgramOnScreen program(server, { broken }, path);
    std::string main = program.WaitForMainWindow("Scenecaster : broken.pov");
    program.PressIn(main, "Return");

    // The alert is a window of its own, without a title of its own, on the
    // screen.
    std::string alert = WaitForWindowBesides(server, { main });
    Geometry where = GeometryOf(server, alert);
    EXPECT_TRUE(where.Inside(ScreenGeometry(server)));
    auto shot = Screenshot(server, alert, "e2e-alert.png");
    EXPECT_EQ(shot, std::make_pair(where.width, where.height));
    EXPECT_GT(Picture::Of(server, alert).Colours(), 10u) << "the alert shows nothing";

    // Its text, selected with the pointer from its first character on and
    // pasted: POV-Ray's own words after the lead-in, those it writes to its
    // fatal-error file when run by hand with the scene as the program gave
    // it, the place on one line where POV-Ray broke it at 80 columns. The
    // program's run left none.
    EXPECT_EQ(testing_support::EntriesOf(scenes), std::vector<std::string>({ "broken.pov" }));
    std::string trace = program.Process().Output();
    size_t input = trace.find("argv[1] = \"");
    ASSERT_NE(input, std::string::npos) << trace;
    input += 11;
    std::string given = trace.substr(input, trace.find("\"\n", input) - input);
    std::string byHand = "cd '" + scenes + "' && /usr/bin/povray '" + given + "' -D +GFby-hand.txt >/dev/null 2>&1";
    EXPECT_NE(std::system(byHand.c_str()), 0);
    std::string fatal = PovRayErrorPlace::WithPlaceUnbroken(testing_support::ReadFile(scenes + "/by-hand.txt"));
    unlink((scenes + "/by-hand.txt").c_str());
    ASSERT_NE(fatal.find("Parse Error"), std::string::npos) << fatal;
    std::string copied
        = program.SelectByDragging(where.x + 50, where.y + 13, where.x + where.width + 40, where.y + where.height + 40);
    EXPECT_EQ(copied, LeadIn + fatal.substr(0, fatal.find_last_not_of('\n') + 1));

    program.PressIn(alert, "Return");
    WaitUntilUnmapped(server, alert);
    // The button reads "Render" again: the next press starts a render.
    program.PressIn(main, "Return");
    WaitUntil([&] {
        std::string output = program.Process().Output();
        size_t first = output.find("ZV_START_RENDER\n");
        return first != std::string::npos && output.find("ZV_START_RENDER\n", first + 1) != std::string::npos;
    });
    alert = WaitForWindowBesides(server, { main });
    program.PressIn(alert, "Return");
    WaitUntilUnmapped(server, alert);
    EXPECT_EQ(program.Process().Output().find("ZV_STOP_RENDER"), std::string::npos);
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
}

TEST_F(AsAUserMeetsIt, AParseErrorsAlertOffersEditBesideOkAndEditOpensTheIncludeAtItsLine)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    testing_support::PrivateDesktop desktop(settings.ConfigFolder());
    testing_support::StandIn gedit("gedit");
    desktop.AddApplication("org.gnome.gedit.desktop", "gedit %U");
    ASSERT_TRUE(desktop.MakeDefault("org.gnome.gedit.desktop", "text/x-povray"));
    std::string geditFolder = gedit.Path().substr(0, gedit.Path().rfind('/'));
    mkdir((scenes + "/parts").c_str(), 0700);
    testing_support::WriteFile(scenes + "/parts/bad.inc", "sphere { 0, 1\n  pigmnt { color 1 }\n}\n");
    std::string scene = Scene("with part.pov", "#include \"parts/bad.inc\"\n");
    ProgramOnScreen program(server, { scene }, { "PATH=" + geditFolder + ":/usr/bin:/bin" });
    std::string main = program.WaitForMainWindow("Scenecaster : with part.pov");

    // Enter answers the alert with Ok, the default: nothing is opened.
    program.PressIn(main, "Return");
    std::string alert = WaitForWindowBesides(server, { main });
    EXPECT_GT(Picture::Of(server, alert).Colours(), 10u) << "the alert shows nothing";
    Screenshot(server, alert, "e2e-alert-with-edit.png");
    program.PressIn(alert, "Return");
    WaitUntilUnmapped(server, alert);

    // The next time the keyboard goes back from Ok to Edit, and presses it.
    program.PressIn(main, "Return");
    alert = WaitForWindowBesides(server, { main });
    EXPECT_TRUE(gedit.Record().empty()) << "Enter opened the file";
    program.PressIn(alert, "shift+Tab space");
    WaitUntilUnmapped(server, alert);
    WaitUntil([&] { return !gedit.Record().empty(); });
    std::vector<std::string> record = gedit.Record();
    EXPECT_EQ(std::vector<std::string>(record.begin() + 1, record.end()),
        (std::vector<std::string> { gedit.Path(), "+2", scenes + "/parts/bad.inc" }));
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
}

TEST_F(AsAUserMeetsIt, ClosingPovRaysDisplayCancelsTheRenderAndTheAlertSaysSo)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    std::string slow = Scene("slow.pov", testing_support::SlowScene);
    ProgramOnScreen program(server, { slow }, path);
    std::string main = program.WaitForMainWindow("Scenecaster : slow.pov");
    // 320x240 and display "On", then Render: POV-Ray shows the image in a
    // window of its own as it renders, one large enough for a title bar.
    program.ChooseFromMenu(1, 1);
    program.ChooseFromMenu(4, 1, 0);
    program.PressIn(main, "Return");
    std::string display;
    WaitUntil([&] {
        display = server.Run("xdotool search --onlyvisible --class povray 2>/dev/null | head -1");
        return !display.empty() && testing_support::Exists(slow + "-state");
    });
    // The user closes that window with its close button.
    program.ClickCloseButton(display);

    std::string alert = WaitForWindowBesides(server, { main });
    Geometry where = GeometryOf(server, alert);
    Screenshot(server, alert, "e2e-alert-cancelled.png");
    // Its one line, selected with the pointer from its first character on:
    // a line stands level with the middle of the icon beside it.
    std::string copied
        = program.SelectByDragging(where.x + 50, where.y + 27, where.x + where.width + 40, where.y + where.height + 40);
    EXPECT_EQ(copied, "The render was cancelled in POV-Ray's display.");
    program.PressIn(alert, "Return");
    WaitUntilUnmapped(server, alert);
    // The render state POV-Ray kept for a continue the program never asks
    // for went with the run, and so did its error file.
    EXPECT_EQ(testing_support::EntriesOf(scenes), std::vector<std::string>({ "slow.pov" }));
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
}

TEST_F(AsAUserMeetsIt, F1OpensTheAboutWindowOverTheMainWindowAndEnterClosesIt)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    ProgramOnScreen program(server, {}, path);
    std::string main = program.WaitForMainWindow(FirstTitle);
    program.PressIn(main, "F1");
    std::string about = WaitForWindowTitled(server, "About...");
    Geometry window = program.MainGeometry();
    EXPECT_EQ(GeometryOf(server, about), (Geometry { window.x + 30, window.y + 80, 300, 184 }));
    EXPECT_EQ(Screenshot(server, about, "e2e-about-window.png"), std::make_pair(300, 184));
    EXPECT_GT(Picture::Of(server, about).Colours(), 10u) << "the about window shows nothing";
    program.PressIn(about, "Return");
    WaitUntilUnmapped(server, about);
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
}
