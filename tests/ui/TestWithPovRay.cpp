// The window driving the real POV-Ray 3.7: an image at the chosen size next
// to the scene, POV-Ray's own error text in the alert, and Stop! ending a
// long render.
#include "UiTesting.h"

#include "base/Messages.h"
#include "kit/app/Message.h"
#include "kit/interface/Button.h"
#include "render/Scenecaster.h"

#include "CapturedOutput.h"
#include "PrivateDesktop.h"
#include "RunFiles.h"
#include "ScopedVariable.h"
#include "StandIn.h"
#include "TestScenes.h"
#include "XvfbServer.h"

#include <csignal>
#include <functional>

using namespace ui_testing;
using testing_support::Captured;

using testing_support::SlowScene;

namespace {

// Processes are looked up by this path together with the folder of the scene, so a POV-Ray at work
// in another folder does not count.
const char* const PovRay = "/usr/bin/povray";


// Cuts at the last slash and leaves the slash out: "/a/b/c.pov" gives "/a/b", and a second call on
// that gives "/a". A path without a slash comes back whole, because rfind then gives npos.
std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// Members are built before SetUp runs, so PATH is already narrowed when Start() brings the program
// up and it looks for POV-Ray. Moving the variable into a test body would set it too late.
class WithPovRay : public MainWindowTest {
protected:
    void SetUp() override { Start(); }

    // POV-Ray itself, not a stand-in a neighbour left on the path.
    testing_support::ScopedVariable path { "PATH", "/usr/bin:/bin" };
};

}

TEST_F(WithPovRay, RendersTheImageBesideTheSceneAtTheChosenSize)
{
    std::string scene = Scene("demo/scenecaster-demo.pov", testing_support::DemoSceneText());
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "160x120");
    // The display's count runs on from whatever sounded before, so the test keeps the value from
    // before the render and expects exactly one more after it.
    int32 beeps = TheDisplay().BeepsSounded();
    auto output = Captured([&] { RenderToTheEnd(); });
    EXPECT_EQ(App().runner->exitStatus, 0) << output.err;
    EXPECT_FALSE(AnyAlertShown());
    int width = 0;
    int height = 0;
    ASSERT_TRUE(testing_support::PngSize(FolderOf(scene) + "/scenecaster-demo.png", &width, &height));
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    TheDisplay().Sync();
    EXPECT_EQ(TheDisplay().BeepsSounded(), beeps + 1);
}

TEST_F(WithPovRay, AParseErrorShowsPovRaysTextInTheAlert)
{
    // The second line opens two braces and closes one: the pigment ends, the sphere does not. That
    // is why the place expected below ends in ":2".
    std::string scene = Scene("broken/broken.pov", "camera { location <0, 0, -3> look_at 0 }\n"
                                                   "sphere { 0, 1 pigment { color rgb <1, 0, 0> }\n");
    Captured([&] { Open({ scene }); });
    BButton* render = Button("render button");
    std::optional<std::string> shown;
    Captured([&] {
        Click(render);
        shown = AlertText();
    });
    ASSERT_TRUE(shown.has_value());
    // POV-Ray's words, which name the scene and the line.
    EXPECT_EQ(PlaceInAlert(*shown, FolderOf(scene)), scene + ":2") << *shown;
    EXPECT_NE(shown->find("Parse Error: No matching } in 'sphere'"), std::string::npos) << *shown;
    AnswerAlert("Ok");
    ASSERT_TRUE(Eventually([&] { return LabelOf(render) == "Render"; }));
    // Read after the button is back to "Render", when the run is over and its exit status has been
    // set.
    EXPECT_NE(App().runner->exitStatus, 0);
}

TEST_F(WithPovRay, TheAlertShowsTheErrorOfTheRunThatFailedWhateverSceneIsChosenMeanwhile)
{
    // As a user meets it: old error files lie beside both scenes, and while
    // POV-Ray still parses the first, the second is picked from the recent
    // scenes. The first then fails; the alert tells its error, no other.
    std::string first = Scene("first/first.pov", "#declare I = 0;\n"
                                                 "#while (I < 1000000) #declare I = I + 1; #end\n"
                                                 "bogus_keyword\n");
    std::string second = Scene("second/second.pov", testing_support::GlassScene);
    // The same stale text goes beside both scenes, so an alert that read either old file would
    // show "earlier day" and fail the check below.
    std::string old = "Parse Error: from an earlier day\n";
    testing_support::WriteFile(FolderOf(first) + "/povrayfatal.txt", old);
    testing_support::WriteFile(FolderOf(second) + "/povrayfatal.txt", old);
    // The second scene is opened first to get it among the recent scenes; opening the first scene
    // after it makes that one the scene to render.
    Captured([&] { Open({ second }); });
    Captured([&] { Open({ first }); });
    BButton* render = Button("render button");
    std::optional<std::string> shown;
    Captured([&] {
        Click(render);
        // Without this wait the later one, for no process in the folder, could be met before
        // POV-Ray had even started, and the scene might change before the run began.
        testing_support::WaitUntil([&] { return !testing_support::ProcessesIn(PovRay, FolderOf(first)).empty(); });
        // The scene changes while the loop of a million steps in the first scene still keeps
        // POV-Ray parsing, ahead of the bad word on its third line.
        Choose(Field("file text control"), "second.pov");
        // However long a loaded machine takes to parse.
        testing_support::WaitUntil([&] { return testing_support::ProcessesIn(PovRay, FolderOf(first)).empty(); });
        shown = AlertText();
    });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(PlaceInAlert(*shown, FolderOf(first)), first + ":3") << *shown;
    EXPECT_EQ(shown->find("earlier day"), std::string::npos) << *shown;
    AnswerAlert("Ok");
    ASSERT_TRUE(Eventually([&] { return LabelOf(render) == "Render"; }));
    // Nothing of the run is left beside either scene.
    EXPECT_EQ(testing_support::EntriesOf(FolderOf(first)), std::vector<std::string>({ "first.pov", "povrayfatal.txt" }));
    // Whole lists are compared, in alphabetical order, so an extra file left by the run fails the
    // test just as a missing one does.
    EXPECT_EQ(testing_support::EntriesOf(FolderOf(second)), std::vector<std::string>({ "povrayfatal.txt", "second.pov" }));
    // The old error file of the scene that was not rendered must keep its text: the run neither
    // empties nor replaces it.
    EXPECT_EQ(testing_support::ReadFile(FolderOf(second) + "/povrayfatal.txt"), old);
}

TEST_F(WithPovRay, StopEndsALongRenderAndLeavesNoPovRayBehind)
{
    std::string scene = Scene("slow/slow.pov", SlowScene);
    std::string folder = FolderOf(scene);
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "1280x1024");
    BButton* render = Button("render button");
    int32 beeps = TheDisplay().BeepsSounded();
    Captured([&] {
        Click(render);
        EXPECT_EQ(LabelOf(render), "Stop!");
        // Stop! has to meet a POV-Ray that is really running; a click before the process exists
        // would test something else.
        testing_support::WaitUntil([&] { return !testing_support::ProcessesIn(PovRay, folder).empty(); });
        // The same button as before, which now reads "Stop!". Its label goes back to "Render" at
        // this click, before the process is known to have ended, so the end is waited for
        // separately below.
        Click(render);
        EXPECT_EQ(LabelOf(render), "Render");
        WaitUntilHandled(&App());
        testing_support::WaitUntil([&] { return testing_support::ProcessesIn(PovRay, folder).empty(); });
    });
    // A render the user stopped is not reported: no beep, no alert.
    WaitUntilHandled(Window());
    TheDisplay().Sync();
    EXPECT_EQ(TheDisplay().BeepsSounded(), beeps);
    EXPECT_FALSE(AnyAlertShown());
    EXPECT_EQ(LabelOf(render), "Render");
    // What POV-Ray began to write beside the scene goes with the run.
    testing_support::WaitUntil([] { return find_thread("POV-Ray summoner") < 0; });
    // The scene alone may remain. The wait before this is needed because the thread that ran
    // POV-Ray may still be clearing up after the process itself has gone.
    EXPECT_EQ(testing_support::EntriesOf(folder), std::vector<std::string>({ "slow.pov" }));
}

TEST_F(WithPovRay, EditInTheAlertOpensTheFilePovRayStoppedInAtItsLine)
{
    testing_support::PrivateDesktop desktop(settings.ConfigFolder());
    testing_support::StandIn gedit("gedit");
    desktop.AddApplication("org.gnome.gedit.desktop", "gedit %U");
    ASSERT_TRUE(desktop.MakeDefault("org.gnome.gedit.desktop", "text/x-povray"));
    // The misspelt word is on the second line of the include, which gives "+2" in the first case.
    std::string parts = Scene("includes/parts/bad.inc", "sphere { 0, 1\n  pigmnt { color 1 }\n}\n");
    struct Case {
        const char* what;
        std::string leaf;
        std::string text;
        std::vector<std::string> arguments;  // what the editor gets
    };
    // Two steps up from the include: ".../includes/parts/bad.inc" gives ".../includes", the folder
    // the scenes below are written to.
    std::string folder = FolderOf(FolderOf(parts));
    const Case cases[] = {
        { "an include in a subfolder", "inc.pov", "#include \"parts/bad.inc\"\n", { "+2", folder + "/parts/bad.inc" } },
        { "a missing include: its #include", "missing.pov", "\n#include \"nothere.inc\"\n",
            { "+2", folder + "/missing.pov" } },
        { "POV-Ray's own include", "library.pov", "#include \"math.inc\"\n#declare A = VAngle(1, \"x\");\n",
            { "+230", "/usr/share/povray-3.7/include/math.inc" } },
    };
    BButton* render = Button("render button");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::string scene = Scene("includes/" + test.leaf, test.text);
        Captured([&] { Open({ scene }); });
        Captured([&] {
            Click(render);
            EXPECT_TRUE(AlertText().has_value());
        });
        EXPECT_EQ(AlertButtons(), (std::vector<std::string> { "Edit", "Ok" }));
        // Forgetting the last round's record makes the wait after Edit end on this round's start
        // of the editor, not on an old one.
        gedit.ForgetRecord();
        AnswerAlert("Edit");
        ASSERT_TRUE(Eventually([&] { return !gedit.Record().empty(); }));
        std::vector<std::string> record = gedit.Record();
        // The first two entries are the folder it ran in and the program's path; the arguments
        // follow. With fewer than two, the reads below would go past the end.
        ASSERT_GE(record.size(), 2u);
        EXPECT_EQ(record[1], gedit.Path());
        EXPECT_EQ(std::vector<std::string>(record.begin() + 2, record.end()), test.arguments);
        ASSERT_TRUE(Eventually([&] { return LabelOf(render) == "Render"; }));
    }
}

TEST_F(WithPovRay, TheLongestSideACustomSizeMayHaveIsOnePovRayRendersAndOneMoreFails)
{
    // Nothing to trace but the background: a million pixels go quickly.
    std::string scene = Scene("long/line.pov", "camera { location <0, 0, -3> look_at 0 }\nbackground { color rgb 1 }\n");
    Captured([&] { Open({ scene }); });
    // What the dialog sends for the longest side it takes.
    BMessage longest(ZV_NEW_SIZE);
    // A million by one: the longest side is tried with the least number of pixels, so the length
    // is tested and not the time or memory of a large image.
    longest.AddInt32("width", 1000000);
    longest.AddInt32("height", 1);
    Captured([&] {
        Window()->PostMessage(&longest);
        WaitUntilHandled(Window());
    });
    BButton* render = Button("render button");
    auto output = Captured([&] {
        Click(render);
        testing_support::WaitUntil([&] { return LabelOf(render) == "Render"; });
        WaitUntilHandled(Window());
    });
    EXPECT_EQ(App().runner->exitStatus, 0) << output.err;
    EXPECT_FALSE(AnyAlertShown());
    int width = 0;
    int height = 0;
    ASSERT_TRUE(testing_support::PngSize(FolderOf(scene) + "/line.png", &width, &height));
    EXPECT_EQ(width, 1000000);
    EXPECT_EQ(height, 1);

    // One pixel more and POV-Ray writes no image: the dialog's limit is
    // POV-Ray's own.
    BMessage longer(ZV_SET_SIZE);
    // Sent straight to the window, since the dialog would not let this width through.
    longer.AddInt32("width", 1000001);
    longer.AddInt32("height", 1);
    Window()->PostMessage(&longer);
    Captured([&] {
        Click(render);
        testing_support::WaitUntil([] { return AnyAlertShown(); });
    });
    AnswerAlert("Ok");
    ASSERT_TRUE(Eventually([&] { return LabelOf(render) == "Render"; }));
    // The alert alone does not show that POV-Ray ran and refused the size; its exit status does.
    EXPECT_NE(App().runner->exitStatus, 0);
}

TEST_F(WithPovRay, ClosingTheWindowDuringARenderAsksWhetherToStopItKeepItOrStay)
{
    struct Case {
        const char* what;
        std::function<void()> answer;  // null: the application quits by itself
        bool closes;
        bool povRayGoesOn;
    };
    // The first two answers keep both the window and the render, the third ends both, and the last
    // three close the window while POV-Ray goes on. Escape has to act as "Don't Close" and Enter
    // as "Keep it running".
    const Case cases[] = {
        { "Don't Close", [] { AnswerAlert("Don't Close"); }, false, true },
        { "Escape", [] { PressKeyInAlert(Qt::Key_Escape); }, false, true },
        { "Stop the render", [] { AnswerAlert("Stop the render"); }, true, false },
        { "Enter, which keeps it running", [] { PressKeyInAlert(Qt::Key_Return); }, true, true },
        { "Keep it running", [] { AnswerAlert("Keep it running"); }, true, true },
        { "the application's own quit", nullptr, true, true },
    };
    int round = 0;
    std::vector<std::string> folders;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A round that closed the window has dropped its program. Rounds 1 to 3 therefore share
        // the one from SetUp, and rounds 4, 5 and 6 each start a new one.
        if (!program)
            Start();
        // A folder for each round keeps the process checks apart: a POV-Ray from one round is not
        // taken for that of the next.
        std::string scene = Scene("slow" + std::to_string(++round) + "/slow.pov", SlowScene);
        std::string folder = FolderOf(scene);
        folders.push_back(folder);
        Captured([&] { Open({ scene }); });
        Choose(Field("size control"), "1280x1024");
        BButton* render = Button("render button");
        Captured([&] { Click(render); });
        testing_support::WaitUntil([&] { return !testing_support::ProcessesIn(PovRay, folder).empty(); });

        auto output = Captured([&] {
            // The application's own quit asks nothing, so there is no alert to wait for. The
            // return leaves the lambda, and the checks after it still run.
            if (!c.answer) {
                program->Quit();
                return;
            }
            program->PressCloseButton();
            std::optional<std::string> question = AlertText();
            ASSERT_TRUE(question.has_value());
            EXPECT_EQ(*question, "POV-Ray is still rendering. Closing Scenecaster can stop the render, or keep it "
                                 "running until POV-Ray has finished the image.");
            // Each button says what it does: none reads as cancelling the
            // render while it keeps the window.
            EXPECT_EQ(AlertButtons(), std::vector<std::string>({ "Don't Close", "Stop the render", "Keep it running" }));
            EXPECT_EQ(AlertDefaultButton(), "Keep it running");
            c.answer();
            // Waiting inside the capture keeps what the program prints while it shuts down, which
            // the search for ZV_STOP_RENDER below depends on.
            if (c.closes)
                program->WaitForEnd();
        });
        if (c.closes) {
            program.reset();
            // The stop message must appear exactly when the render is to end: found for "Stop the
            // render", absent for the three cases that let POV-Ray go on.
            EXPECT_EQ(output.out.find("ZV_STOP_RENDER") != std::string::npos, !c.povRayGoesOn) << output.out;
            // The frame is saved whichever way it closed.
            EXPECT_TRUE(NumberSetting("xpos").has_value());
        } else {
            // The window stays, and the render with it, to be stopped there.
            ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
            EXPECT_FALSE(Hidden(Window()));
            EXPECT_EQ(LabelOf(render), "Stop!");
        }
        // A render that goes on must still be there at once, while one that was stopped is given
        // time to end.
        if (c.povRayGoesOn)
            EXPECT_FALSE(testing_support::ProcessesIn(PovRay, folder).empty());
        else
            testing_support::WaitUntil([&] { return testing_support::ProcessesIn(PovRay, folder).empty(); });
        // The window stayed with its render, so the button still reads "Stop!" and this click ends
        // the run before the next round uses the same window.
        if (!c.closes) {
            Captured([&] { Click(render); });
            testing_support::WaitUntil([&] { return testing_support::ProcessesIn(PovRay, folder).empty(); });
        }
        // A render the program left running is the test's to end.
        for (int pid : testing_support::ProcessesIn(PovRay, folder))
            kill(pid, SIGKILL);
    }
}
