// Render and Stop! from the window, with a stand-in POV-Ray that records its
// command line and ends as the test says: what reaches POV-Ray, and what the
// window does at the end of a render.
#include "UiTesting.h"

#include "base/Messages.h"
#include "kit/app/Message.h"
#include "kit/app/AppDefs.h"
#include "kit/interface/Button.h"
#include "ui/RDAboutWin.h"

#include "CapturedOutput.h"
#include "RunFiles.h"
#include "ScopedVariable.h"
#include "StandIn.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

using namespace ui_testing;
using testing_support::Captured;
using testing_support::ProgramErrors;
using testing_support::ScopedVariable;
using testing_support::StandIn;

namespace {

const char* const LeadIn = "POV-Ray returned an error with the following message :\n\n";

class Rendering : public MainWindowTest {
protected:
    // POV-Ray is looked for when the program starts: the stand-in comes
    // first.
    void SetUp() override { Start(); }

    StandIn povray { "povray" };
};

}

TEST_F(Rendering, WithoutASceneTheButtonComesBackToRenderAndTheUserIsToldToChooseOne)
{
    BButton* render = Button("render button");
    // Clicked, then Enter, which presses the same button.
    for (bool enter : { false, true }) {
        SCOPED_TRACE(enter ? "Enter" : "a click");
        auto output = Captured([&] {
            if (enter)
                PressEnter(Window());
            else
                Click(render);
            WaitUntilHandled(&App());
            WaitUntilHandled(Window());
        });
        EXPECT_EQ(output.out, "[RDWin::MessageReceived] ZV_RENDER\n[Raydock::MessageReceived] ZV_START_RENDER\n");
        EXPECT_EQ(ProgramErrors(output.err), "[Raydock::MessageReceived] ZV_START_RENDER error\n");
        EXPECT_EQ(LabelOf(render), "Render");
        std::optional<std::string> alert = AlertText();
        ASSERT_TRUE(alert.has_value());
        EXPECT_EQ(*alert, "Choose a scene to render first, in the POV-Ray File menu.");
        AnswerAlert("Ok");
        ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
    }
    EXPECT_TRUE(povray.Record().empty());

    // With a scene the same button renders, and reads "Stop!" meanwhile.
    Open({ Scene("scenes/glass.pov") });
    ScopedVariable slow("RECORDER_SLEEP", "2");
    Captured([&] { Click(render); });
    EXPECT_EQ(LabelOf(render), "Stop!");
    ASSERT_TRUE(Eventually([&] { return LabelOf(render) == "Render"; }));
    EXPECT_FALSE(povray.Record().empty());
    EXPECT_FALSE(AnyAlertShown());
}

TEST_F(Rendering, TheChosenOptionsMakePovRaysCommandLine)
{
    std::string scene = Scene("scenes/glass.pov");
    Open({ scene });
    Choose(Field("size control"), "640x480");
    Choose(Field("quality control"), "4  (render shadows, but no extended lights)");
    Choose(Field("antialias control"), "Off");
    Choose(Field("display control"), "On");
    Captured([&] { RenderToTheEnd(); });
    std::string folder = scene.substr(0, scene.rfind('/'));
    EXPECT_EQ(testing_support::AsPovRayReadsThem(testing_support::WithRunNumbersHidden(povray.Record())),
        std::vector<std::string>({ folder, povray.Path(), "+I" + scene, "+W640", "+H480", "+Q4", "-A", "-P", "+D",
            "+B", testing_support::RunsFatalArgument(), "+L" + folder, "+FN" }));

    // Back to the marks the window starts with; a quality message without
    // its field sets level 0.
    Choose(Field("antialias control"), "On");
    Choose(Field("display control"), "Off");
    Window()->PostMessage(ZV_QUALITY);
    Captured([&] { RenderToTheEnd(); });
    std::vector<std::string> record = povray.Record();
    ASSERT_EQ(record.size(), 13u);
    EXPECT_EQ(record[5], "+Q0");
    EXPECT_EQ(record[6], "+A0.300000");
    EXPECT_EQ(record[8], "-D");
}

TEST_F(Rendering, TheEndOfARenderBeepsUnlessPovRaysDisplayWasOnAndAlertsOnFailure)
{
    struct Case {
        const char* status;
        bool display;
        const char* fatalText;  // null: POV-Ray leaves no fatal-error file
        bool beeps;
        const char* alert;      // null: no alert
    };
    const Case cases[] = {
        { "0", false, nullptr, true, nullptr },
        { "0", true, nullptr, false, nullptr },
        { "3", true, "Parse Error: No matching } in object", false, "Parse Error: No matching } in object" },
        { "1", false, nullptr, true, "" },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << ", display " << c.display);
        std::string scene = Scene("round" + std::to_string(++round) + "/scene.pov");
        Open({ scene });
        Choose(Field("display control"), c.display ? "On" : "Off");
        ScopedVariable status("RECORDER_STATUS", c.status);
        ScopedVariable file("RECORDER_FILE", c.fatalText ? "+GF" : "");
        ScopedVariable text("RECORDER_FILE_TEXT", c.fatalText ? c.fatalText : "");
        int32 beepsBefore = TheDisplay().BeepsSounded();
        BButton* render = Button("render button");
        if (c.alert) {
            // The window may be in the alert before a click is through.
            std::optional<std::string> shown;
            Captured([&] {
                ClickForAnAlert(render);
                shown = AlertText();
            });
            ASSERT_TRUE(shown.has_value());
            EXPECT_EQ(*shown, std::string(LeadIn) + c.alert);
            AnswerAlert("Ok");
            // The answered alert goes on its own thread, a moment later.
            ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
        } else {
            Captured([&] { Click(render); });
        }
        ASSERT_TRUE(Eventually([&] { return LabelOf(render) == "Render"; }));
        WaitUntilHandled(Window());
        TheDisplay().Sync();
        EXPECT_EQ(TheDisplay().BeepsSounded() - beepsBefore, c.beeps ? 1 : 0);
        // The answered alert goes with its own thread, in its own time.
        EXPECT_TRUE(Eventually([] { return !AnyAlertShown(); }));
    }
}

TEST_F(Rendering, ALongErrorTextIsCutToTheAlertsAreaAtAWholeCharacter)
{
    Open({ Scene("scenes/long.pov") });
    // 1990 characters, then one of two bytes that would end one byte past
    // the area.
    std::string error = std::string(1990, 'x') + "\xC3\xA9" + std::string(200, 'y');
    ScopedVariable status("RECORDER_STATUS", "2");
    ScopedVariable file("RECORDER_FILE", "+GF");
    ScopedVariable text("RECORDER_FILE_TEXT", error);
    Captured([&] { ClickForAnAlert(Button("render button")); });
    std::optional<std::string> shown = AlertText();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, LeadIn + std::string(1990, 'x'));
    AnswerAlert("Ok");
}

TEST_F(Rendering, TheProgramsOwnReasonsStandInTheAlertWithoutPovRaysLeadIn)
{
    // POV-Ray returned no message to introduce: its display was closed, or
    // it was never started.
    struct Case {
        const char* what;
        bool display;
        bool folderGone;
        std::string alert;  // filled in below for the folder
    };
    std::vector<Case> cases = {
        { "POV-Ray's display closed", true, false, "The render was cancelled in POV-Ray's display." },
        { "the scene's folder removed", false, true, "" },
    };
    ScopedVariable status("RECORDER_STATUS", "2");
    int round = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string scene = Scene("own" + std::to_string(++round) + "/scene.pov");
        std::string folder = scene.substr(0, scene.rfind('/'));
        Open({ scene });
        Choose(Field("display control"), c.display ? "On" : "Off");
        if (c.folderGone) {
            testing_support::RemoveTree(folder);
            c.alert = "The scene's folder " + folder + " does not exist.";
        }
        povray.ForgetRecord();
        BButton* render = Button("render button");
        std::optional<std::string> shown;
        Captured([&] {
            ClickForAnAlert(render);
            shown = AlertText();
        });
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(*shown, c.alert);
        AnswerAlert("Ok");
        ASSERT_TRUE(Eventually([&] { return LabelOf(render) == "Render"; }));
        EXPECT_EQ(povray.Record().empty(), c.folderGone);
    }
}

TEST_F(Rendering, WhileTheErrorAlertWaitsF1ShowsTheAboutWindowAndTheApplicationGoesOn)
{
    Open({ Scene("scenes/broken.pov") });
    ScopedVariable status("RECORDER_STATUS", "3");
    ScopedVariable file("RECORDER_FILE", "+GF");
    ScopedVariable text("RECORDER_FILE_TEXT", "Parse Error: No matching } in object");
    // The button's message, not a click: the window may be in the alert
    // before a click's wait for it to have handled the click would end.
    Captured([&] { Window()->PostMessage(ZV_START_RENDER); });
    ASSERT_TRUE(AlertText().has_value());

    // The window's thread waits in the alert, holding the window's lock.
    bool pressed = false;
    OnDisplay([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->findChild<QLabel*>("alert text")) {
                QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
                QApplication::sendEvent(widget, &f1);
                pressed = true;
            }
        }
    });
    ASSERT_TRUE(pressed);
    // The application's thread sets its about window; a message it has
    // handled since makes that write the test's to read.
    ASSERT_TRUE(Eventually([&] {
        WaitUntilHandled(&App());
        return App().aboutWindow != nullptr && !Hidden(App().aboutWindow);
    }));
    BRect main = Window()->Frame();
    EXPECT_EQ(App().aboutWindow->Frame().LeftTop(), BPoint(main.left + 30, main.top + 80));
    // Also a request of the platform's own, and the application's other
    // messages, are handled while the alert is up.
    auto output = Captured([&] {
        App().PostMessage(B_ABOUT_REQUESTED);
        App().PostMessage(ZV_STOP_RENDER);
        WaitUntilHandled(&App());
    });
    EXPECT_EQ(output.out, "[Raydock::MessageReceived] ZV_STOP_RENDER\n");
    EXPECT_TRUE(AnyAlertShown());

    App().aboutWindow->PostMessage(ZV_ABOUT_CLOSE);
    ASSERT_TRUE(Eventually([&] { return Hidden(App().aboutWindow); }));
    AnswerAlert("Ok");
    ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
}

TEST_F(Rendering, ARenderThatWouldExhaustTheMachineIsAskedAboutFirstWithBothFigures)
{
    std::string scene = Scene("big/glass.pov");
    std::string folder = scene.substr(0, scene.rfind('/'));
    Open({ scene });
    // A million pixels wide and twelve thousand high: POV-Ray would grow to
    // some 288 GB and write a render state of some 243 GB.
    BMessage size(ZV_NEW_SIZE);
    size.AddInt32(ZV_FIELD_WIDTH, 1000000);
    size.AddInt32(ZV_FIELD_HEIGHT, 12000);
    Window()->PostMessage(&size);
    WaitUntilHandled(Window());
    BButton* render = Button("render button");
    for (const char* answer : { "Cancel", "Render anyway" }) {
        SCOPED_TRACE(answer);
        povray.ForgetRecord();
        Captured([&] { ClickForAnAlert(render); });
        std::optional<std::string> question = AlertText();
        ASSERT_TRUE(question.has_value());
        EXPECT_EQ(question->rfind("A render of 1000000 \xC3\x97 12000 pixels makes POV-Ray grow to about 288 GB of "
                                  "memory, and this computer has ",
                      0),
            0u)
            << *question;
        EXPECT_NE(question->find(" free. POV-Ray also keeps the state of the render in a file of about 243 GB in "
                      + folder + ", where "),
            std::string::npos)
            << *question;
        EXPECT_NE(question->find(" are free.\n\nRender it anyway?"), std::string::npos) << *question;
        EXPECT_EQ(AlertButtons(), (std::vector<std::string> { "Render anyway", "Cancel" }));
        EXPECT_EQ(AlertDefaultButton(), "Cancel");
        Captured([&] {
            AnswerAlert(answer);
            ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
            WaitUntilHandled(Window());
        });
        if (std::string(answer) == "Cancel") {
            // Nothing starts.
            EXPECT_EQ(LabelOf(render), "Render");
            WaitUntilHandled(&App());
            EXPECT_TRUE(povray.Record().empty());
        } else {
            // The render the user wants, as asked for.
            ASSERT_TRUE(Eventually([&] { return !povray.Record().empty(); }));
            std::vector<std::string> record = povray.Record();
            EXPECT_EQ(record.at(3), "+W1000000");
            EXPECT_EQ(record.at(4), "+H12000");
            ASSERT_TRUE(Eventually([&] { return LabelOf(render) == "Render"; }));
        }
    }

    // A size that fits asks nothing.
    povray.ForgetRecord();
    Choose(Field("size control"), "640x480");
    Captured([&] { RenderToTheEnd(); });
    EXPECT_FALSE(AnyAlertShown());
    EXPECT_FALSE(povray.Record().empty());
}
