// What a person used to a Linux desktop expects of the program's windows, on
// a real X server with a window manager: a focus that can be seen on every
// control, Escape to put a dialog away, dialogs without minimise and maximise
// buttons, an alert that says whose it is and stands over its window, and
// the render options of the last run there again at the next start.
#include "ProgramOnScreen.h"

#include "SettingsFolder.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace e2e_testing;
using settings_testing::SettingsFolder;
using testing_support::ArtifactFolder;
using testing_support::StandIn;
using testing_support::Watchdog;
using testing_support::WaitUntil;

namespace {

const char* const FirstTitle = "Scenecaster 1.0.1";

// The parts of a window manager's Motif hints that name its buttons.
struct ButtonHints {
    bool present = false;
    bool minimise = false;
    bool maximise = false;
};

ButtonHints ButtonHintsOf(const XvfbServer& server, const std::string& window)
{
    std::string report = server.Run("xprop -id " + window + " _MOTIF_WM_HINTS 2>/dev/null");
    unsigned long flags = 0, functions = 0, decorations = 0;
    size_t equals = report.find('=');
    if (equals == std::string::npos
        || std::sscanf(report.c_str() + equals + 1, " %lx, %lx, %lx", &flags, &functions, &decorations) != 3)
        return {};
    // Functions (flag 1): minimise 8, maximise 16; decorations (flag 2):
    // minimise 32, maximise 64. An "all" bit (1) turns the others around.
    ButtonHints hints { true, false, false };
    if (flags & 1) {
        bool all = functions & 1;
        hints.minimise |= all != ((functions & 8) != 0);
        hints.maximise |= all != ((functions & 16) != 0);
    }
    if (flags & 2) {
        bool all = decorations & 1;
        hints.minimise |= all != ((decorations & 32) != 0);
        hints.maximise |= all != ((decorations & 64) != 0);
    }
    return hints;
}

// Where a control of the main window is drawn, in its content area, at the
// window's first size (300 by 175).
struct Place {
    const char* name;
    Geometry area;
};

const Place MainControls[] = {
    // The five menu fields' bars, from the divider to the field's end.
    { "file", { 101, 11, 160, 20 } },
    { "size", { 101, 36, 160, 20 } },
    { "quality", { 101, 61, 160, 20 } },
    { "antialias", { 101, 86, 160, 20 } },
    { "display", { 101, 111, 160, 20 } },
    // More... in the box's bottom right corner, the box's last child.
    { "more", { 248, 108, 40, 25 } },
    // Render before Edit: the order the window was built in.
    { "render", { 155, 145, 91, 26 } },
    { "edit", { 55, 145, 91, 26 } },
};

Picture PartOf(const Picture& window, const Geometry& area)
{
    return window.Region(area.x, area.y, area.width, area.height);
}

class DesktopConventions : public testing::Test {
protected:
    // The window as drawn once it differs from before, or after five
    // seconds as it is: a key whose effect never shows fails the test's
    // comparisons, not its watchdog.
    Picture ChangedFrom(const std::string& window, const Picture& before)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        Picture now = Picture::Of(server, window);
        while (now == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            now = Picture::Of(server, window);
        }
        return now;
    }

    // The window as drawn once two looks a moment apart agree: a window
    // that has just been made active repaints in its active colours.
    Picture Settled(const std::string& window)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        Picture before = Picture::Of(server, window);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Picture now = Picture::Of(server, window);
            if (now == before || std::chrono::steady_clock::now() > deadline)
                return now;
            before = now;
        }
    }

    Watchdog watchdog { "desktop conventions", std::chrono::seconds(150) };
    XvfbServer server;
    SettingsFolder settings;
};

}

TEST_F(DesktopConventions, TabVisitsEveryControlAndEachShowsAFocusOfItsOwnBesideTheDefaultButtonsRing)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    ProgramOnScreen program(server);
    std::string main = program.WaitForMainWindow(FirstTitle);
    program.PointerAway();
    server.Run("xdotool windowactivate --sync " + main + " 2>/dev/null");
    WaitUntil([&] { return server.Run("xdotool getactivewindow 2>/dev/null") == main; });

    // shots[i]: the focus on control i; the first before any Tab.
    std::vector<Picture> shots;
    Picture shown = Settled(main);
    for (size_t i = 0; i <= std::size(MainControls); ++i) {
        shots.push_back(shown);
        const char* name = MainControls[i % std::size(MainControls)].name;
        std::string file = ArtifactFolder() + "/e2e-focus-" + std::to_string(i) + "-" + name + ".png";
        server.Screenshot(file, main);
        program.Press("Tab");
        shown = ChangedFrom(main, shown);
    }
    ASSERT_FALSE(shots[0].Empty());
    for (size_t i = 0; i < std::size(MainControls); ++i) {
        const Place& control = MainControls[i];
        SCOPED_TRACE(control.name);
        Picture focused = PartOf(shots[i], control.area);
        Picture unfocused = PartOf(shots[i + 1], control.area);
        ASSERT_FALSE(focused.Empty());
        EXPECT_NE(focused, unfocused) << "the focus does not show";
    }
    // Round the window and back to the first control.
    EXPECT_EQ(shots[std::size(MainControls)], shots[0]);

    // Edit with the focus is no look-alike of Render, the default button,
    // without it: their edges, above their labels, differ.
    const Geometry render = MainControls[6].area;
    const Geometry edit = MainControls[7].area;
    Picture editFocusedEdge = shots[7].Region(edit.x, edit.y, edit.width, 6);
    Picture renderDefaultEdge = shots[0].Region(render.x, render.y, render.width, 6);
    Picture editPlainEdge = shots[0].Region(edit.x, edit.y, edit.width, 6);
    EXPECT_NE(editPlainEdge, renderDefaultEdge) << "the default button looks like any other";
    EXPECT_NE(editFocusedEdge, renderDefaultEdge) << "the focus looks like the default button's ring";
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
}

TEST_F(DesktopConventions, EscapePutsEachDialogAwayAndNoneOffersToBeMinimisedOrMaximised)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    ProgramOnScreen program(server);
    std::string main = program.WaitForMainWindow(FirstTitle);
    ButtonHints mainHints = ButtonHintsOf(server, main);
    EXPECT_TRUE(!mainHints.present || (mainHints.minimise && mainHints.maximise)) << "the main window lost them";

    std::string dialog = program.OpenCustomSizeDialog();
    ButtonHints hints = ButtonHintsOf(server, dialog);
    EXPECT_TRUE(hints.present && !hints.minimise && !hints.maximise) << "the custom size dialog";
    EXPECT_EQ(TitleOf(server, dialog), "Custom size");
    program.PressIn(dialog, "Escape");
    WaitUntilUnmapped(server, dialog);

    program.PressIn(main, "F1");
    std::string about = WaitForWindowTitled(server, "About...");
    hints = ButtonHintsOf(server, about);
    EXPECT_TRUE(hints.present && !hints.minimise && !hints.maximise) << "the about window";
    program.PressIn(about, "Escape");
    WaitUntilUnmapped(server, about);

    // Render without a scene: the alert that says to choose one, titled
    // with the program's name and over the main window, which stands away
    // from the screen's middle.
    server.Run("xdotool windowmove --sync " + main + " 700 600");
    WaitUntil([&] { return program.MainGeometry().x == 700; });
    program.PressIn(main, "Return");
    std::string alert = WaitForWindowBesides(server, { main });
    EXPECT_EQ(TitleOf(server, alert), "Scenecaster");
    hints = ButtonHintsOf(server, alert);
    EXPECT_TRUE(hints.present && !hints.minimise && !hints.maximise) << "the alert";
    Geometry window = program.MainGeometry();
    Geometry placed = GeometryOf(server, alert);
    EXPECT_NEAR(placed.x + placed.width / 2.0, window.x + window.width / 2.0, 2.0);
    EXPECT_NEAR(placed.y + placed.height / 2.0, window.y + window.height / 2.0, 2.0);
    program.PressIn(alert, "Escape");
    WaitUntilUnmapped(server, alert);
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
}

TEST_F(DesktopConventions, TheRenderOptionsOfTheLastRunAreMarkedAtTheNextStartAndReachPovRay)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    StandIn povray("povray");
    std::string scene = settings.HomeFolder() + "/glass.pov";
    testing_support::WriteFile(scene, testing_support::GlassScene);
    {
        ProgramOnScreen program(server, { scene });
        program.WaitForMainWindow("Scenecaster : glass.pov");
        // 1280x1024, quality 4, anti-aliasing off, display on.
        program.ChooseFromMenu(1, 6);
        program.ChooseFromMenu(2, 4, 9);
        program.ChooseFromMenu(3, 0, 1);
        program.ChooseFromMenu(4, 1, 0);
        EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
    }
    ProgramOnScreen program(server, { scene });
    std::string main = program.WaitForMainWindow("Scenecaster : glass.pov");
    // What the button shows when it reads "Render".
    auto button = [&] { return PartOf(Picture::Of(server, main), program.RenderButtonArea()); };
    Picture idle = button();
    program.PressIn(main, "Return");
    WaitUntil([&] { return povray.Record().size() >= 9; });
    WaitUntil([&] { return button() == idle; });
    std::vector<std::string> record = povray.Record();
    EXPECT_EQ(std::vector<std::string>(record.begin() + 3, record.begin() + 7),
        std::vector<std::string>({ "+W1280", "+H1024", "+Q4", "-A" }));
    EXPECT_EQ(record[8], "+D");
    povray.ForgetRecord();

    // Each menu opens on the option it shows: one step up from there is
    // the one before it.
    program.ChooseFromMenu(1, 5, 6);
    program.ChooseFromMenu(2, 3, 4);
    program.ChooseFromMenu(3, 1, 0);
    program.ChooseFromMenu(4, 0, 1);
    idle = button();
    program.PressIn(main, "Return");
    WaitUntil([&] { return povray.Record().size() >= 9; });
    // Closed once the window has taken the end: before, it would ask
    // whether to stop the render.
    WaitUntil([&] { return button() == idle; });
    record = povray.Record();
    EXPECT_EQ(std::vector<std::string>(record.begin() + 3, record.begin() + 7),
        std::vector<std::string>({ "+W1024", "+H768", "+Q3", "+A0.300000" }));
    EXPECT_EQ(record[8], "-D");
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
}
