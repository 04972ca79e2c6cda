// The program as a new user tries it, in a real X server with a window
// manager: Render before any scene, a folder or a device given to open, a
// size POV-Ray cannot render, settings an earlier run left damaged, the
// window closed while POV-Ray renders, and F1 while an alert waits. Each is
// met with the pointer and the keyboard and judged by what shows on the
// screen, what runs and what lands in the settings.
#include "ProgramOnScreen.h"

#include "BellListener.h"
#include "SettingsFolder.h"
#include "StandIn.h"
#include "RunFiles.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <set>
#include <sys/stat.h>

using namespace e2e_testing;
using settings_testing::Int32Bytes;
using settings_testing::Int32Of;
using settings_testing::SettingsFolder;
using settings_testing::TextOf;
using testing_support::ArtifactFolder;
using testing_support::WaitUntil;
using testing_support::Watchdog;

namespace {

const char* const FirstTitle = "Scenecaster 1.0.1";
const char* const PovRay = "/usr/bin/povray";

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

bool Viewable(const XvfbServer& server, const std::string& window)
{
    return server.Run("xwininfo -id " + window + " 2>/dev/null").find("IsViewable") != std::string::npos;
}

// Whether the process has ended, looked at without reaping it: until its
// parent waits for it, an ended process is a zombie.
bool HasEnded(pid_t pid)
{
    std::string stat = testing_support::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t name = stat.rfind(") ");
    return name == std::string::npos || stat[name + 2] == 'Z';
}

std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* listing = opendir(folder.c_str())) {
        while (dirent* entry = readdir(listing))
            names.insert(entry->d_name);
        closedir(listing);
    }
    return names;
}

class FirstTries : public testing::Test {
protected:
    FirstTries() { mkdir(scenes.c_str(), 0700); }

    ~FirstTries() override
    {
        // A render the program leaves running, as it may, ends with the test.
        for (int pid : testing_support::ProcessesIn(PovRay, scenes))
            kill(pid, SIGKILL);
    }

    std::string Scene(const std::string& leaf, const std::string& text = testing_support::GlassScene)
    {
        testing_support::WriteFile(scenes + "/" + leaf, text);
        return scenes + "/" + leaf;
    }

    // The whole text of the alert, selected with the pointer from its first
    // character on, as a person copies it.
    std::string AlertText(ProgramOnScreen& program, const std::string& alert)
    {
        Geometry where = GeometryOf(server, alert);
        program.Drag(where.x + 50, where.y + 13, where.x + where.width + 40, where.y + where.height + 40);
        return server.Run("xclip -o -selection primary");
    }

    // The alert that comes up besides the main window, its text, and Enter
    // to put it away.
    std::string AlertTextAnswered(ProgramOnScreen& program)
    {
        std::string alert = WaitForWindowBesides(server, { program.MainWindow() });
        std::string text = AlertText(program, alert);
        program.PressIn(alert, "Return");
        WaitUntilUnmapped(server, alert);
        return text;
    }

    bool PovRayRuns() { return !testing_support::ProcessesIn(PovRay, scenes).empty(); }

    Watchdog watchdog { "the program as a new user tries it", std::chrono::seconds(170) };
    XvfbServer server;
    SettingsFolder settings;
    std::string scenes = settings.HomeFolder() + "/scenes";
    std::vector<std::string> path { "PATH=/usr/bin:/bin" };
};

}

TEST_F(FirstTries, RenderWithoutASceneSaysToChooseOneAndTheButtonStaysRender)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    ProgramOnScreen program(server, {}, path);
    std::string main = program.WaitForMainWindow(FirstTitle);
    program.PointerAway();
    Geometry area = program.RenderButtonArea();
    auto button = [&] { return Picture::Of(server, main).Region(area.x, area.y, area.width, area.height); };
    Picture render = button();
    ASSERT_GT(render.Colours(), 2u) << "the button shows no label";

    // Enter presses Render; so does a click.
    program.PressIn(main, "Return");
    EXPECT_EQ(AlertTextAnswered(program), "Choose a scene to render first, in the POV-Ray File menu.");
    WaitUntil([&] { return button() == render; });
    program.ClickRender();
    EXPECT_EQ(AlertTextAnswered(program), "Choose a scene to render first, in the POV-Ray File menu.");
    program.PointerAway();
    WaitUntil([&] { return button() == render; });

    EXPECT_FALSE(PovRayRuns());
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
    std::string output = program.Process().Output();
    EXPECT_EQ(Count(output, "[RDWin::MessageReceived] ZV_RENDER\n[Raydock::MessageReceived] ZV_START_RENDER\n"),
        2u) << output;
    EXPECT_EQ(output.find("ZV_STOP_RENDER"), std::string::npos) << output;
    EXPECT_EQ(Count(program.Process().Errors(), "[Raydock::MessageReceived] ZV_START_RENDER error\n"), 2u);
}

TEST_F(FirstTries, AFolderADeviceOrAFileThatIsNotThereIsRefusedByNameAndNotKept)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    std::string folder = scenes + "/a folder";
    mkdir(folder.c_str(), 0700);
    Scene("a folder/inside.pov");
    struct Case {
        const char* what;
        std::string given;
        std::string why;
    };
    const Case cases[] = {
        { "a folder", folder, "it is a folder, not a scene file." },
        { "a device", "/dev/null", "it is not a regular file." },
        { "a file that is not there", scenes + "/missing.pov", "there is no such file." },
        { "a file in a folder that is not there", scenes + "/gone/scene.pov", "there is no such file." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<std::string> before = Entries(scenes);
        ProgramOnScreen program(server, { c.given }, path);
        std::string main = program.WaitForMainWindow(FirstTitle);
        EXPECT_EQ(AlertTextAnswered(program), "\"" + c.given + "\" cannot be the scene: " + c.why);
        EXPECT_EQ(TitleOf(server, main), FirstTitle);
        // There is still no scene: Render says so, and starts nothing.
        program.PressIn(main, "Return");
        EXPECT_EQ(AlertTextAnswered(program), "Choose a scene to render first, in the POV-Ray File menu.");
        EXPECT_FALSE(PovRayRuns());
        EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
        EXPECT_EQ(program.Process().Output().find("SetPovFile"), std::string::npos);
        EXPECT_EQ(settings.Attribute("prev0"), std::nullopt);
        EXPECT_NE(TextOf(settings.Attribute("opendir")), scenes);
        EXPECT_EQ(Entries(scenes), before);
    }
}

TEST_F(FirstTries, TheCustomSizeDialogSaysWhyASizeIsNotTakenAndStaysUntilOneIs)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    ProgramOnScreen program(server, { Scene("glass.pov") }, path);
    program.WaitForMainWindow("Scenecaster : glass.pov");
    // The line between the entries and the buttons, in the dialog.
    auto line = [&](const std::string& dialog) { return Picture::Of(server, dialog).Region(11, 77, 129, 17); };
    const std::pair<const char*, const char*> refused[] = {
        { "-640", "480" },
        { "99999999999", "480" },
        { "640", "1000001" },
        { "abc", "480" },
        { "0", "480" },
        { "640", "" },
    };
    int round = 0;
    std::string dialog;
    for (const auto& [width, height] : refused) {
        SCOPED_TRACE(std::string(width) + " by " + height);
        // Each time from the size menu: the line is empty until Set.
        dialog = program.OpenCustomSizeDialog();
        program.PointerAway();
        EXPECT_EQ(line(dialog).Colours(), 1u) << "the line says something before Set";
        program.EnterCustomSize(dialog, width, height);
        program.PointerAway();
        WaitUntil([&] { return line(dialog).Colours() > 1; });
        EXPECT_TRUE(Viewable(server, dialog));
        server.Screenshot(ArtifactFolder() + "/e2e-size-refused-" + std::to_string(++round) + ".png", dialog);
        // Cancel, beside Set.
        program.ClickAt(dialog, 6 + 71.5 + 29.75, 6 + 88 + 12.5);
        WaitUntilUnmapped(server, dialog);
    }
    dialog = program.OpenCustomSizeDialog();
    program.EnterCustomSize(dialog, "720", "576");
    WaitUntilUnmapped(server, dialog);
    ASSERT_TRUE(program.Process().WaitForOutput("RDPrefs::SetSize : width=720 height=576\n"));
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
    EXPECT_EQ(Count(program.Process().Output(), "RDPrefs::SetSize"), 1u);
    settings_testing::Bytes size = Int32Bytes(720);
    settings_testing::Bytes more = Int32Bytes(576);
    size.insert(size.end(), more.begin(), more.end());
    EXPECT_EQ(settings.Attribute("size0"), size);
    EXPECT_EQ(settings.Attribute("size1"), std::nullopt);
}

TEST_F(FirstTries, DamagedStoredFramesOpenTheWindowWithItsTitleBarAndButtonsInReach)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    Geometry screen = ScreenGeometry(server);
    struct Case {
        const char* what;
        int32_t x, y, width, height;
        Geometry opened;  // the content area; a frame of 300 is 301 pixels
    };
    const Case cases[] = {
        { "sound", 120, 80, 600, 260, { 120, 80, 601, 261 } },
        { "sound, partly off on the left", -200, 100, 300, 175, { -200, 100, 301, 176 } },
        { "sound, partly off on the right and bottom", screen.width - 100, screen.height - 60, 300, 175,
            { screen.width - 100, screen.height - 60, 301, 176 } },
        { "width -1", 50, 50, -1, 175, { 50, 50, 301, 176 } },
        { "far above and left", -5000, -5000, 300, 175, { 50, 50, 301, 176 } },
        { "far below and right", 100000, 100000, 300, 175, { 50, 50, 301, 176 } },
    };
    std::string scene = Scene("glass.pov");
    std::string image = scenes + "/glass.png";
    BellListener bells(server);
    ASSERT_TRUE(bells.Listening());
    int renders = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stage = [&](const char* step) { watchdog.Stage(std::string(c.what) + ": " + step); };
        stage("opening");
        settings.RemoveSettingsFile();
        mkdir(settings.ConfigFolder().c_str(), 0700);
        testing_support::WriteFile(settings.SettingsFile(), "");
        for (const auto& [name, value] : { std::pair { "xpos", c.x }, { "ypos", c.y }, { "width", c.width },
                 { "height", c.height } })
            ASSERT_TRUE(settings.SetAttribute(name, Int32Bytes(value))) << name;
        ProgramOnScreen program(server, { scene }, path);
        std::string main = program.WaitForMainWindow("Scenecaster : glass.pov");
        Geometry opened = program.MainGeometry();
        EXPECT_EQ(opened, c.opened);
        // The title bar lies above the content; some of it is on the screen.
        FrameExtents frame = FrameExtentsOf(server, main);
        EXPECT_GT(frame.top, 0);
        EXPECT_GE(opened.y - frame.top / 2, 0);
        EXPECT_LT(opened.y, screen.height);
        EXPECT_GE(std::min(opened.x + opened.width, screen.width) - std::max(opened.x, 0), 40);
        // The Render button, wherever it is on the screen, renders.
        Geometry button = program.RenderButtonArea();
        if (opened.x + button.x >= 0 && opened.x + button.x + button.width <= screen.width
            && opened.y + button.y + button.height <= screen.height) {
            stage("rendering");
            unlink(image.c_str());
            program.ClickRender();
            // The beep: the window has taken the render's end, and closes
            // without asking about it.
            ASSERT_TRUE(bells.WaitForBells(++renders));
            int width = 0, height = 0;
            EXPECT_TRUE(testing_support::PngSize(image, &width, &height));
        }
        // The close button may be off the screen with the frame's right end:
        // the window manager's shortcut.
        stage("closing");
        program.PressIn(main, "alt+F4");
        stage("waiting for the exit");
        EXPECT_EQ(program.WaitForExit(), 0) << program.Process().Errors();
        // Saved where it was, not where the damage said.
        EXPECT_EQ(Int32Of(settings.Attribute("xpos")), opened.x);
        EXPECT_EQ(Int32Of(settings.Attribute("ypos")), opened.y);
        EXPECT_EQ(Int32Of(settings.Attribute("width")), opened.width - 1);
        EXPECT_EQ(Int32Of(settings.Attribute("height")), opened.height - 1);
    }
}

TEST_F(FirstTries, ClosingTheWindowWhilePovRayRendersAsksAndEnterKeepsTheRender)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    const char* const Question = "POV-Ray is still rendering. Closing Scenecaster can stop the render, or keep it "
                                 "running until POV-Ray has finished the image.";
    std::string slow = Scene("slow.pov", testing_support::SlowScene);
    struct Case {
        const char* what;
        const char* keys;  // in the question; null: a quit signal, no question
        bool closes;
        bool povRayGoesOn;
    };
    const Case cases[] = {
        { "Escape keeps the window", "Escape", false, true },
        { "Enter keeps the render", "Return", true, true },
        { "the button before it stops the render", "shift+Tab space", true, false },
        { "a quit signal asks nothing", nullptr, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramOnScreen program(server, { slow }, path);
        std::string main = program.WaitForMainWindow("Scenecaster : slow.pov");
        program.PressIn(main, "Return");
        WaitUntil([&] { return PovRayRuns(); });
        if (c.keys) {
            program.ClickCloseButton(main);
            std::string question = WaitForWindowBesides(server, { main });
            // Read once: selecting the text takes the keyboard focus from
            // the buttons, where it starts.
            if (&c == &cases[0]) {
                EXPECT_EQ(AlertText(program, question), Question);
            }
            program.PressIn(question, c.keys);
            WaitUntilUnmapped(server, question);
        } else {
            ASSERT_TRUE(program.Process().WaitUntilBlocking(SIGTERM));
            program.Process().Signal(SIGTERM);
        }
        if (c.closes) {
            // Seen ended before it is waited for: waiting also waits for its
            // streams, which a POV-Ray it left running holds open.
            WaitUntil([&] { return HasEnded(program.Process().Pid()); });
        } else {
            // Still there, and still rendering: Stop! ends it, and then the
            // window closes without a question.
            EXPECT_TRUE(Viewable(server, main));
            EXPECT_TRUE(PovRayRuns());
            program.PressIn(main, "Return");
            WaitUntil([&] { return !PovRayRuns(); });
            EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
        }
        if (c.closes && c.povRayGoesOn) {
            EXPECT_TRUE(PovRayRuns());
        } else {
            WaitUntil([&] { return !PovRayRuns(); });
        }
        for (int pid : testing_support::ProcessesIn(PovRay, scenes))
            kill(pid, SIGKILL);
        WaitUntil([&] { return !PovRayRuns(); });
        if (c.closes) {
            EXPECT_EQ(program.WaitForExit(), 0) << program.Process().Errors();
            EXPECT_EQ(program.Process().Output().find("ZV_STOP_RENDER") == std::string::npos, c.povRayGoesOn);
        }
    }
}

TEST_F(FirstTries, TheErrorFileOfARenderKeptRunningGoesAtTheNextStart)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    std::string slow = Scene("slow.pov", testing_support::SlowScene);
    std::string left;
    {
        ProgramOnScreen program(server, { slow }, path);
        // POV-Ray makes the run's error file as it starts.
        left = scenes + "/.povrayfatal-" + std::to_string(program.Process().Pid()) + "-1.txt";
        std::string main = program.WaitForMainWindow("Scenecaster : slow.pov");
        program.PressIn(main, "Return");
        watchdog.Stage("waiting for the run's error file");
        WaitUntil([&] { return testing_support::Exists(left); });
        watchdog.Stage("closing, keeping the render");
        program.ClickCloseButton(main);
        std::string question = WaitForWindowBesides(server, { main });
        program.PressIn(question, "Return");
        WaitUntil([&] { return HasEnded(program.Process().Pid()); });
        // The render goes on without the program, to its end or ended from
        // outside: nothing takes its error file away.
        for (int pid : testing_support::ProcessesIn(PovRay, scenes))
            kill(pid, SIGKILL);
        WaitUntil([&] { return !PovRayRuns(); });
        EXPECT_EQ(program.WaitForExit(), 0) << program.Process().Errors();
    }
    ASSERT_TRUE(testing_support::Exists(left)) << testing::PrintToString(testing_support::EntriesOf(scenes));

    // The next start, with the scene among the recent ones: the file goes,
    // before any render.
    watchdog.Stage("starting again");
    ProgramOnScreen program(server, {}, path);
    program.WaitForMainWindow("Scenecaster 1.0.1");
    watchdog.Stage("waiting for the error file to go");
    WaitUntil([&] { return !testing_support::Exists(left); });
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
}

TEST_F(FirstTries, F1InTheErrorAlertShowsTheAboutWindowAtOnce)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    std::string broken = Scene("broken.pov", "camera { location <0, 0, -3> look_at 0 }\n"
                                             "sphere { 0, 1 pigment { color rgb 1 }\n");
    ProgramOnScreen program(server, { broken }, path);
    std::string main = program.WaitForMainWindow("Scenecaster : broken.pov");
    program.PressIn(main, "Return");
    std::string alert = WaitForWindowBesides(server, { main });
    program.PressIn(alert, "F1");
    // While the alert still waits for its answer.
    std::string about = WaitForWindowTitled(server, "About...");
    Geometry window = program.MainGeometry();
    EXPECT_EQ(GeometryOf(server, about), (Geometry { window.x + 30, window.y + 80, 300, 184 }));
    EXPECT_TRUE(Viewable(server, alert));
    program.PressIn(about, "Return");
    WaitUntilUnmapped(server, about);
    program.PressIn(alert, "Return");
    WaitUntilUnmapped(server, alert);
    EXPECT_EQ(program.CloseAndWait(), 0) << program.Process().Errors();
}
