// Scenes whose names hold what shells, POV-Ray's option reading and window
// titles trip over, opened with the program in a real X server: each one
// renders, or fails in POV-Ray's own words; its path reaches POV-Ray and the
// desktop's opener as one argument; nothing in a name is ever run; and the
// title shows as much of the name as its 64 bytes hold, cut at a whole
// character.
#include "ProgramOnScreen.h"

#include "BellListener.h"
#include "SettingsFolder.h"
#include "PrivateDesktop.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace e2e_testing;
using settings_testing::SettingsFolder;
using testing_support::StandIn;
using testing_support::WaitUntil;
using testing_support::Watchdog;

namespace {

const std::string LeadIn = "POV-Ray returned an error with the following message :\n\n";

enum class Outcome {
    Renders,
    NotGivenToPovRay, // no quote can hold the path: the program says so
    NameNotRead,      // POV-Ray reads no byte outside ASCII in a scene's name
};

enum class Opened {
    WithItsPath,    // as the file manager opens a file with the program
    ByItsLeaf,      // from a terminal, in the scene's folder
    InTheDialog,    // typed into the file dialog
};

struct Case {
    const char* what;
    std::string folder;  // under the user's home folder
    std::string leaf;
    Opened opened;
    Outcome outcome;
    std::string title;
};

std::vector<std::string> FilesCalled(const std::string& name, const std::vector<std::string>& roots)
{
    std::vector<std::string> found;
    for (const std::string& root : roots) {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(root, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->path().filename() == name)
                found.push_back(it->path());
        }
    }
    return found;
}

class HostileNames : public testing::Test {
protected:
    // The alert's text as the user copies it: selected with the pointer
    // from its first character on.
    std::string AlertText(const ProgramOnScreen& program, const std::string& alert)
    {
        Geometry where = GeometryOf(server, alert);
        return program.SelectByDragging(where.x + 50, where.y + 13, where.x + where.width + 40,
            where.y + where.height + 40);
    }

    Watchdog watchdog { "hostile scene names", std::chrono::seconds(170) };
    XvfbServer server;
    SettingsFolder settings;
    // Where the program is started from, for the names given by their leaf.
    std::string work = settings.Root() + "/work";
};

}

TEST_F(HostileNames, EachRendersOrFailsInPovRaysWordsAsOnePathAndNothingInThemRuns)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    mkdir(work.c_str(), 0700);
    // A desktop that knows no application for scenes: the opener finds one.
    testing_support::PrivateDesktop desktop(settings.ConfigFolder());
    StandIn opener("xdg-open");
    std::string openerFolder = opener.Path().substr(0, opener.Path().rfind('/'));
    // POV-Ray aborts on a scene path of more than 203 characters, but
    // renders one it is given by a shorter way.
    std::string longLeaf = std::string(196, 'l') + ".pov";
    size_t around = settings.HomeFolder().size() + 2 + longLeaf.size();
    std::string deep = std::string(around < 300 ? 300 - around : 1, 'd');
    const std::vector<Case> cases = {
        { "blanks", "names", "with some blanks.pov", Opened::WithItsPath, Outcome::Renders,
            "Scenecaster : with some blanks.pov" },
        { "a single quote", "names", "it's mine.pov", Opened::WithItsPath, Outcome::Renders,
            "Scenecaster : it's mine.pov" },
        { "double quotes", "names", "say \"cheese\".pov", Opened::WithItsPath, Outcome::Renders,
            "Scenecaster : say \"cheese\".pov" },
        { "a command substitution", "names", "$(touch x).pov", Opened::WithItsPath, Outcome::Renders,
            "Scenecaster : $(touch x).pov" },
        { "semicolons", "names", "a; touch x;.pov", Opened::WithItsPath, Outcome::Renders,
            "Scenecaster : a; touch x;.pov" },
        { "a leading dash", "names", "-x; --touch x.pov", Opened::ByItsLeaf, Outcome::Renders,
            "Scenecaster : -x; --touch x.pov" },
        { "a line end", "names", "first\nsecond.pov", Opened::WithItsPath, Outcome::Renders,
            "Scenecaster : first\nsecond.pov" },
        { "typed into the dialog", "typed names", "it's $(touch x); `touch x`.pov", Opened::InTheDialog,
            Outcome::Renders, "Scenecaster : it's $(touch x); `touch x`.pov" },
        { "both kinds of quote", "names", "it's \"both\".pov", Opened::WithItsPath, Outcome::NotGivenToPovRay,
            "Scenecaster : it's \"both\".pov" },
        { "a non-ASCII folder", "nön-ÄSCII ✓", "scene.pov", Opened::WithItsPath, Outcome::Renders,
            "Scenecaster : scene.pov" },
        { "a non-ASCII name", "nön-ÄSCII", "scène ünïcødé ✓.pov", Opened::WithItsPath, Outcome::NameNotRead,
            "Scenecaster : scène ünïcødé ✓.pov" },
        // The title's 64 bytes hold 49 of the name; the 49th here would be
        // the first byte of "é", which goes with the rest.
        { "a cut inside a character", "names", std::string(48, 'a') + "é and more.pov", Opened::WithItsPath,
            Outcome::NameNotRead, "Scenecaster : " + std::string(48, 'a') },
        { "300 characters", deep, longLeaf, Opened::WithItsPath, Outcome::Renders,
            "Scenecaster : " + std::string(49, 'l') },
    };

    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        watchdog.Stage(std::string(test.what) + ": starting");
        std::string folder = settings.HomeFolder() + "/" + test.folder;
        std::filesystem::create_directories(folder);
        std::string scene = folder + "/" + test.leaf;
        testing_support::WriteFile(scene, testing_support::GlassScene);
        std::string image = scene.substr(0, scene.size() - 4) + ".png";
        opener.ForgetRecord();

        std::vector<std::string> arguments;
        std::string from = work;
        if (test.opened == Opened::WithItsPath)
            arguments = { scene };
        else if (test.opened == Opened::ByItsLeaf)
            arguments = { test.leaf }, from = folder;
        ProgramOnScreen program(server, arguments, { "PATH=" + openerFolder + ":/usr/bin:/bin" }, from);
        ASSERT_TRUE(program.Process().Started());
        std::string main;
        if (test.opened == Opened::InTheDialog) {
            main = program.WaitForMainWindow("Scenecaster 1.0.1");
            program.BrowseTo(scene);
            EXPECT_EQ(WaitForWindowTitled(server, test.title), main);
        } else {
            main = program.WaitForMainWindow(test.title);
        }
        EXPECT_EQ(TitleOf(server, main), test.title);

        BellListener bells(server);
        ASSERT_TRUE(bells.Listening());
        watchdog.Stage(std::string(test.what) + ": rendering");
        program.PressIn(main, "Return");
        // The beep: the window has taken the render's end. Then the image,
        // or an alert.
        ASSERT_TRUE(bells.WaitForBells(1));
        std::string alert;
        WaitUntil([&] {
            int width = 0, height = 0;
            if (testing_support::PngSize(image, &width, &height)
                && testing_support::ProcessesIn("/usr/bin/povray", folder).empty())
                return true;
            for (const std::string& window : MappedWindows(server)) {
                if (window != main && !IsPopUp(server, window))
                    alert = window;
            }
            return !alert.empty();
        });
        if (test.outcome == Outcome::Renders) {
            ASSERT_TRUE(alert.empty()) << AlertText(program, alert);
            int width = 0, height = 0;
            ASSERT_TRUE(testing_support::PngSize(image, &width, &height));
            EXPECT_EQ(width, 16);
            EXPECT_EQ(height, 16);
            // One argument for the path: the count is the usual one.
            EXPECT_TRUE(program.Process().WaitForOutput("argc = 12\n"));
        } else {
            ASSERT_FALSE(alert.empty());
            std::string shown = AlertText(program, alert);
            if (test.outcome == Outcome::NotGivenToPovRay) {
                // The program's own reason: POV-Ray said nothing.
                EXPECT_EQ(shown, "POV-Ray cannot be given " + scene
                        + ": its command line takes no path that holds both ' and \"");
            } else {
                // Said before POV-Ray starts, which never runs.
                EXPECT_EQ(shown, "POV-Ray 3.7 cannot open " + test.leaf + ": it reads no letter outside ASCII in a "
                        "scene's name, though the folder may hold any. Rename the scene to render it.");
                EXPECT_FALSE(program.Process().WaitForOutput("argc = ", std::chrono::milliseconds(0)));
            }
            program.PressIn(alert, "Return");
            WaitUntilUnmapped(server, alert);
            EXPECT_FALSE(testing_support::Exists(image));
        }

        // Edit hands the scene to the desktop's opener, as one argument.
        watchdog.Stage(std::string(test.what) + ": editing");
        program.ClickEdit();
        WaitUntil([&] { return opener.Record().size() == 3; });
        EXPECT_EQ(opener.Record()[2], scene);

        watchdog.Stage(std::string(test.what) + ": closing");
        program.ClickCloseButton(main);
        EXPECT_EQ(program.Process().Wait(std::chrono::seconds(30)), 0) << program.Process().Errors();
        EXPECT_EQ(FilesCalled("x", { settings.Root() }), std::vector<std::string>());
    }
}

TEST_F(HostileNames, AFatalErrorFileOfAMegabyteLeavesTheAlertOnTheScreenWithItsButton)
{
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    // A stand-in POV-Ray that leaves a megabyte of error lines and fails.
    StandIn povray("povray");
    std::string povrayFolder = povray.Path().substr(0, povray.Path().rfind('/'));
    std::string megabyte = settings.Root() + "/megabyte.txt";
    std::string text;
    for (int line = 1; text.size() < 1024 * 1024; ++line)
        text += "Parse Error: line " + std::to_string(line) + "\n";
    testing_support::WriteFile(megabyte, text);
    std::string scene = settings.HomeFolder() + "/scene.pov";
    testing_support::WriteFile(scene, testing_support::GlassScene);

    ProgramOnScreen program(server, { scene },
        { "PATH=" + povrayFolder + ":/usr/bin:/bin", "RECORDER_STATUS=1", "RECORDER_FILE=+GF",
            "RECORDER_FILE_FROM=" + megabyte });
    std::string main = program.WaitForMainWindow("Scenecaster : scene.pov");
    program.PressIn(main, "Return");
    std::string alert = WaitForWindowBesides(server, { main });
    Geometry where = GeometryOf(server, alert);
    FrameExtents frame = FrameExtentsOf(server, alert);
    Geometry framed { where.x - frame.left, where.y - frame.top, where.width + frame.left + frame.right,
        where.height + frame.top + frame.bottom };
    EXPECT_TRUE(framed.Inside(ScreenGeometry(server))) << where.y << " " << where.height;
    server.Screenshot(testing_support::ArtifactFolder() + "/e2e-alert-megabyte.png", alert);
    // The text scrolls in the alert, which has room for 1991 bytes of it:
    // what shows of it at first is its beginning.
    std::string whole = LeadIn + text.substr(0, 1991);
    std::string shown = AlertText(program, alert);
    EXPECT_GT(shown.size(), LeadIn.size() + 100);
    EXPECT_LT(shown.size(), whole.size());
    EXPECT_EQ(whole.substr(0, shown.size()), shown);
    program.PressIn(alert, "Return");
    WaitUntilUnmapped(server, alert);
    program.ClickCloseButton(main);
    EXPECT_EQ(program.Process().Wait(std::chrono::seconds(30)), 0) << program.Process().Errors();
}
