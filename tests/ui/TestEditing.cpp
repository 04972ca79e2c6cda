// Edit that cannot open anything says so: the desktop's opener finding no
// application, an editor that fails. The alert names the file and what the
// opener said, and the window goes on meanwhile.
#include "UiTesting.h"

#include "kit/interface/Button.h"
#include "render/Scenecaster.h"

#include "CapturedOutput.h"
#include "PrivateDesktop.h"
#include "ScopedVariable.h"
#include "StandIn.h"

using namespace ui_testing;
using testing_support::Captured;
using testing_support::ScopedVariable;
using testing_support::StandIn;

namespace {

class Editing : public MainWindowTest {
protected:
    // The text of the alert the Edit button brings, answered.
    std::string EditAndReadTheAlert()
    {
        auto output = Captured([&] { Click(Button("edit button")); });
        EXPECT_EQ(output.out, "[message] ZV_EDIT\n");
        std::optional<std::string> shown = AlertText();
        EXPECT_TRUE(shown.has_value());
        AnswerAlert("Ok");
        EXPECT_TRUE(Eventually([] { return !AnyAlertShown(); }));
        WaitUntilNoEditorIsWatched();
        return shown.value_or("");
    }

    testing_support::PrivateDesktop desktop { settings.ConfigFolder() };
};

}

TEST_F(Editing, WithNoApplicationForTheSceneTheAlertSaysWhatTheOpenerSaidAndTheWindowGoesOn)
{
    // The system's own opener.
    ScopedVariable path("PATH", "/usr/bin:/bin");
    std::string scene = Scene("it's my scène/glass.pov");
    Start();
    Captured([&] { Open({ scene }); });
    auto output = Captured([&] { Click(Button("edit button")); });
    EXPECT_EQ(output.out, "[message] ZV_EDIT\n");
    std::optional<std::string> shown = AlertText();
    ASSERT_TRUE(shown.has_value());
    std::string lead = scene + " could not be opened for editing.\n\n/usr/bin/xdg-open ended with status 3:\n\n";
    EXPECT_EQ(shown->rfind(lead, 0), 0u) << *shown;
    std::string said = "xdg-open: no method available for opening '" + scene + "'";
    EXPECT_EQ(shown->substr(shown->size() - std::min(shown->size(), said.size())), said) << *shown;

    // The window's thread is not held by the alert.
    Choose(Field("size control"), "320x240");
    Captured([&] { WaitUntilHandled(Window()); });
    EXPECT_EQ(Marked(Window(), Menu("size control")), "320x240");
    AnswerAlert("Ok");
    EXPECT_TRUE(Eventually([] { return !AnyAlertShown(); }));
    // And says so again.
    EXPECT_EQ(EditAndReadTheAlert(), *shown);
}

TEST_F(Editing, AnEditorThatFailsIsHeardInTheAlert)
{
    StandIn gedit("gedit");
    desktop.AddApplication("org.gnome.gedit.desktop", "gedit %U");
    ASSERT_TRUE(desktop.MakeDefault("org.gnome.gedit.desktop", "text/x-povray"));
    std::string scene = Scene("scenes/glass.pov");
    Start();
    Captured([&] { Open({ scene }); });
    struct Case {
        const char* what;
        const char* status;
        std::optional<std::string> said;
        std::string reason;
    };
    // Ending well comes first: an alert it brought, however late, would be
    // the one the next case reads.
    const Case cases[] = {
        { "ending well", "0", "gedit: some warning\n", "" },
        { "what it said, trimmed", "2", "\n  gedit: cannot open display: :99\n\n",
            " ended with status 2:\n\ngedit: cannot open display: :99" },
        { "nothing said", "1", std::nullopt, " ended with status 1." },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ScopedVariable status("RECORDER_STATUS", test.status);
        ScopedVariable said("RECORDER_STDERR", test.said.value_or(""));
        if (test.reason.empty()) {
            gedit.ForgetRecord();
            Captured([&] { Click(Button("edit button")); });
            testing_support::WaitUntil([&] { return !gedit.Record().empty(); });
            WaitUntilNoEditorIsWatched();
            continue;
        }
        EXPECT_EQ(EditAndReadTheAlert(), scene + " could not be opened for editing.\n\n" + gedit.Path() + test.reason);
    }
}
