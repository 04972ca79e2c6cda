// The alert after a failed render offers Edit where POV-Ray's fatal-error
// text names a file and a line that are there, and Edit opens that file at
// that line; "Ok" stays the button Enter presses. Any other text keeps the
// alert with "Ok" alone. A stand-in POV-Ray leaves each text in the scene's
// folder and fails; a stand-in editor is the desktop's editor for scenes.
#include "UiTesting.h"

#include "kit/interface/Button.h"
#include "kit/interface/PictureButton.h"
#include "kit/interface/TextControl.h"

#include "CapturedOutput.h"
#include "PrivateDesktop.h"
#include "ScopedVariable.h"
#include "StandIn.h"

#include <filesystem>

using namespace ui_testing;
using testing_support::Captured;
using testing_support::ScopedVariable;
using testing_support::StandIn;

namespace {

class ErrorPlaces : public MainWindowTest {
protected:
    ErrorPlaces()
    {
        desktop.AddApplication("org.gnome.gedit.desktop", "gedit %U");
        EXPECT_TRUE(desktop.MakeDefault("org.gnome.gedit.desktop", "text/x-povray"));
    }

    void SetUp() override { Start(); }

    // Renders with POV-Ray failing and leaving that fatal-error text (or
    // none, and that text on its console); the alert is up on return, and
    // its text is returned.
    std::string FailWith(const std::string& text, bool onTheConsole = false)
    {
        ScopedVariable status("RECORDER_STATUS", "1");
        std::optional<ScopedVariable> file;
        std::optional<ScopedVariable> fileText;
        std::optional<ScopedVariable> console;
        if (onTheConsole) {
            console.emplace("RECORDER_STDERR", text);
        } else {
            file.emplace("RECORDER_FILE", "+GF");
            fileText.emplace("RECORDER_FILE_TEXT", text);
        }
        Captured([&] { ClickForAnAlert(Button("render button")); });
        std::optional<std::string> shown = AlertText();
        EXPECT_TRUE(shown.has_value());
        return shown.value_or("");
    }

    // What the editor was started with: its path, then each argument;
    // empty when it was not started within a while.
    std::vector<std::string> EditorCommand()
    {
        if (!Eventually([&] { return !gedit.Record().empty(); }))
            return {};
        WaitUntilNoEditorIsWatched();
        std::vector<std::string> record = gedit.Record();
        return std::vector<std::string>(record.begin() + 1, record.end());
    }

    testing_support::PrivateDesktop desktop { settings.ConfigFolder() };
    StandIn povray { "povray" };
    // Made last, so it keeps the record: POV-Ray's is written over.
    StandIn gedit { "gedit" };
};

}

TEST_F(ErrorPlaces, EditOpensTheFileTheTextNamesAtItsLineAndEnterStillPressesOk)
{
    // Blanks, quotes and bytes outside ASCII, in the folder and in the
    // include's name. (A scene's path with both quotes POV-Ray cannot be
    // given at all.)
    std::string scene = Scene("it's my scène/glass.pov");
    std::string folder = scene.substr(0, scene.rfind('/'));
    std::filesystem::create_directories(folder + "/pärts one");
    testing_support::WriteFile(folder + "/pärts one/bad \"one\".inc", "");
    Captured([&] { Open({ scene }); });
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        { "the scene", "File: " + scene + "  Line: 4\nFile Context (5 lines):\nbox\nParse Error: No matching }\n",
            { "+4", scene } },
        { "an include in a subfolder",
            "File: pärts one/bad \"one\".inc  Line: 12\nFile Context (5 lines):\n  pigmnt\nParse Error: found\n",
            { "+12", folder + "/pärts one/bad \"one\".inc" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        FailWith(test.text);
        EXPECT_EQ(AlertButtons(), (std::vector<std::string> { "Edit", "Ok" }));
        EXPECT_EQ(AlertDefaultButton(), "Ok");
        gedit.ForgetRecord();
        AnswerAlert("Edit");
        EXPECT_EQ(EditorCommand(), (std::vector<std::string> { gedit.Path(), test.arguments[0], test.arguments[1] }));
        EXPECT_TRUE(Eventually([] { return !AnyAlertShown(); }));
    }

    // Enter answers "Ok": the alert goes, and the window is back.
    FailWith(cases[1].text);
    PressEnterInAlert();
    EXPECT_TRUE(Eventually([] { return !AnyAlertShown(); }));
    EXPECT_TRUE(Eventually([&] { return LabelOf(Button("render button")) == "Render"; }));
}

TEST_F(ErrorPlaces, ATextThatNamesNoFileThatIsThereKeepsOkAlone)
{
    std::string scene = Scene("scenes/glass.pov");
    Captured([&] { Open({ scene }); });
    struct Case {
        const char* what;
        std::string text;
        bool onTheConsole;
    };
    // The console first, while the folder has no fatal-error file yet.
    const Case cases[] = {
        { "POV-Ray's console, without a fatal-error file",
            "File 'glass.pov' line 2: Parse Error: No matching } in 'sphere'\nFatal error in parser: Cannot parse input.\n"
            "Render failed\n",
            true },
        { "an include that is gone", "File: parts/gone.inc  Line: 3\nFile Context (5 lines):\nParse Error: x\n", false },
        { "no scene", "Parse Error: Cannot open input file.\n", false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_NE(FailWith(test.text, test.onTheConsole).find(test.text), std::string::npos);
        EXPECT_EQ(AlertButtons(), std::vector<std::string> { "Ok" });
        AnswerAlert("Ok");
        EXPECT_TRUE(Eventually([] { return !AnyAlertShown(); }));
    }
}

namespace {

// The same with the real POV-Ray, in folders as deep as a user's.
class ErrorPlacesOfPovRay : public MainWindowTest {
protected:
    ErrorPlacesOfPovRay()
    {
        desktop.AddApplication("org.gnome.gedit.desktop", "gedit %U");
        EXPECT_TRUE(desktop.MakeDefault("org.gnome.gedit.desktop", "text/x-povray"));
    }

    void SetUp() override { Start(); }

    // Renders; the alert is up on return, and its text is returned.
    std::string RenderUntilTheAlert()
    {
        Captured([&] { ClickForAnAlert(Button("render button")); });
        std::optional<std::string> shown = AlertText();
        EXPECT_TRUE(shown.has_value());
        return shown.value_or("");
    }

    // Edit in the alert; what the editor was started with, as above.
    std::vector<std::string> Edit()
    {
        EXPECT_EQ(AlertButtons(), (std::vector<std::string> { "Edit", "Ok" }));
        gedit.ForgetRecord();
        AnswerAlert("Edit");
        if (!Eventually([&] { return !gedit.Record().empty(); }))
            return {};
        WaitUntilNoEditorIsWatched();
        EXPECT_TRUE(Eventually([] { return !AnyAlertShown(); }));
        std::vector<std::string> record = gedit.Record();
        return std::vector<std::string>(record.begin() + 2, record.end());
    }

    // POV-Ray itself, first on the path; the editor's stand-in before it.
    ScopedVariable path { "PATH", "/usr/bin:/bin" };
    testing_support::PrivateDesktop desktop { settings.ConfigFolder() };
    StandIn gedit { "gedit" };
};

}

TEST_F(ErrorPlacesOfPovRay, EditOpensASceneTooDeepForPovRaysLinesAtItsLine)
{
    // POV-Ray names the scene by the path it was given and breaks the line
    // at 80 columns, here inside the path: the place is read whole. (In a
    // folder of plain letters, which POV-Ray is given as it is.)
    testing_support::TemporaryFolder plain("/tmp");
    std::string folder = plain / "home/user name/Documents/POV-Ray projects/holiday scenes 2024/glass and water on the terrace";
    std::filesystem::create_directories(folder);
    std::string scene = folder + "/broken.pov";
    ASSERT_GE(scene.size(), 120u);
    testing_support::WriteFile(scene, "camera { location <0, 0, -3> look_at 0 }\nsphere { 0, 1 pigment { rgb 1 }\n");
    Captured([&] { Open({ scene }); });
    std::string shown = RenderUntilTheAlert();
    // The alert shows the place on one line, as the file's own path.
    EXPECT_NE(shown.find("\n\nFile: " + scene + "  Line: 2\nFile Context ("), std::string::npos) << shown;
    EXPECT_EQ(Edit(), (std::vector<std::string> { "+2", scene }));
}

TEST_F(ErrorPlacesOfPovRay, AnAnimationFailingInItsSecondFrameShowsPovRaysErrorWithEdit)
{
    std::string scene = Scene("POV-Ray projects/animations/turning.pov",
        "camera { location <0, 0, -3> look_at 0 }\n"
        "light_source { <2, 4, -3> color rgb 1 }\n"
        "sphere { 0, 1 pigment { color rgb 1 } }\n"
        "#if (frame_number = 2)\n"
        "  #error \"frame 2 fails\"\n"
        "#end\n");
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "160x120");
    Click(Find<BPictureButton>(Window(), "more button"));
    Type(Find<BTextControl>(Window(), "first frame control"), "1");
    Type(Find<BTextControl>(Window(), "last frame control"), "3");
    std::string shown = RenderUntilTheAlert();
    // POV-Ray's words, not its banner for appending to the file.
    EXPECT_EQ(shown.find("Appending"), std::string::npos) << shown;
    EXPECT_EQ(shown.rfind("POV-Ray returned an error with the following message :\n\nFile: ", 0), 0u) << shown;
    EXPECT_NE(shown.find("frame 2 fails"), std::string::npos) << shown;
    EXPECT_EQ(PlaceInAlert(shown, scene.substr(0, scene.rfind('/'))), scene + ":5");
    EXPECT_EQ(Edit(), (std::vector<std::string> { "+5", scene }));
}
