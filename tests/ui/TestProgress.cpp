// The render's progress in the window's bottom margin, and POV-Ray's own
// words in the alert when it leaves no error file.
#include "UiTesting.h"

#include "base/Messages.h"
#include "kit/interface/Button.h"
#include "render/Scenecaster.h"
#include "ui/FixedText.h"

#include "CapturedOutput.h"
#include "ScopedVariable.h"
#include "TestScenes.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace ui_testing;
using testing_support::Captured;

namespace {


// The line's frame and whether it shows, read under the window's lock.
struct LineState {
    BRect frame;
    bool hidden;
};

class Progress : public MainWindowTest {
protected:
    void SetUp() override { Start(); }

    LineState Line()
    {
        WindowLock lock(Window());
        BView* line = Window()->FindView("render progress");
        return { line->Frame(), line->IsHidden() };
    }

    testing_support::ScopedVariable path { "PATH", "/usr/bin:/bin" };
};

}

TEST_F(Progress, TheLineIsHiddenUntilARenderReportsAndSitsBelowTheButtons)
{
    LineState line = Line();
    EXPECT_TRUE(line.hidden);
    BRect bounds = Window()->Bounds();
    EXPECT_EQ(line.frame.bottom, bounds.bottom);
    // Below the buttons, which end 5 above the bottom edge.
    EXPECT_GT(line.frame.top, bounds.bottom - 5);

    // A report while no render was asked for changes nothing.
    BMessage report(ZV_RENDER_PROGRESS);
    report.AddInt32(ZV_FIELD_PERCENT, 50);
    report.AddInt32(ZV_FIELD_PIXELS, 500);
    report.AddInt32(ZV_FIELD_TOTAL, 1000);
    Window()->PostMessage(&report);
    WaitUntilHandled(Window());
    EXPECT_TRUE(Line().hidden);
}

TEST_F(Progress, ARenderFillsTheLineAndItGoesAtTheEnd)
{
    std::string scene = Scene("progress/progress.pov", testing_support::GlassScene);
    // On one thread, as a povray.ini beside the scene asks: on all of a
    // machine's processors the render can be over before the line moves.
    testing_support::WriteFile(scene.substr(0, scene.rfind('/')) + "/povray.ini", "Work_Threads=1\n");
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "1280x1024");
    // On one thread the render takes seconds, not the second or less that
    // all of a big machine's cores make of it, in which POV-Ray's status
    // lines may come as one report.
    App().runner->SetThreads(1);
    BButton* render = Button("render button");
    std::vector<float> widths;
    Captured([&] {
        Click(render);
        // Watch the line while POV-Ray renders.
        while (LabelOf(render) == "Stop!") {
            LineState line = Line();
            if (!line.hidden && (widths.empty() || line.frame.Width() != widths.back()))
                widths.push_back(line.frame.Width());
            snooze(5000);
        }
    });
    EXPECT_EQ(App().runner->exitStatus, 0);
    ASSERT_GE(widths.size(), 2u);
    for (size_t i = 1; i < widths.size(); ++i)
        EXPECT_GT(widths[i], widths[i - 1]);
    EXPECT_LE(widths.back(), Window()->Bounds().Width());
    WaitUntilHandled(Window());
    EXPECT_TRUE(Line().hidden);
}

TEST_F(Progress, StopHidesTheLineAtOnce)
{
    std::string scene = Scene("slow/slow.pov", testing_support::SlowScene);
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "1280x1024");
    BButton* render = Button("render button");
    Captured([&] {
        Click(render);
        ASSERT_TRUE(Eventually([&] { return !Line().hidden; }));
        Click(render);
        EXPECT_TRUE(Line().hidden);
        WaitUntilHandled(&App());
    });
    // Reports still on their way find the line stays hidden.
    snooze(200000);
    WaitUntilHandled(Window());
    EXPECT_TRUE(Line().hidden);
}

TEST_F(Progress, AFailureWithoutAnErrorFileShowsPovRaysLastWords)
{
    // A folder in the image's place: POV-Ray renders, cannot write the
    // image, and leaves its error file empty.
    std::string scene = Scene("locked/locked.pov", testing_support::GlassScene);
    std::string folder = scene.substr(0, scene.rfind('/'));
    mkdir((folder + "/locked.png").c_str(), 0755);
    Captured([&] { Open({ scene }); });
    std::optional<std::string> shown;
    auto output = Captured([&] {
        Click(Button("render button"));
        shown = AlertText();
    });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->rfind("POV-Ray returned an error with the following message :\n\n", 0), 0u);
    EXPECT_NE(shown->find("Cannot open file"), std::string::npos) << *shown;
    EXPECT_NE(shown->find("Render failed"), std::string::npos) << *shown;
    EXPECT_LE(shown->size(), 2047u);
    // Neither POV-Ray's banner, which every run starts with, nor a piece of
    // a line: the lines after the lead-in are POV-Ray's lines, whole.
    EXPECT_EQ(shown->find("Persistence of Vision"), std::string::npos) << *shown;
    EXPECT_EQ(shown->find("Support libraries"), std::string::npos) << *shown;
    std::string text = shown->substr(shown->find("\n\n") + 2);
    EXPECT_NE(output.err.find("\n" + text.substr(0, text.find('\n') + 1)), std::string::npos) << text;
    AnswerAlert("Ok");
}

TEST(LastLines, KeepsTheEndWholeLinesFirst)
{
    EXPECT_EQ(LastLines("short\ntext\n", 100), "short\ntext\n");
    EXPECT_EQ(LastLines("first line\nsecond\nthird\n", 14), "second\nthird\n");
    EXPECT_EQ(LastLines("one very long line without end", 8), "hout end");
    // Never from the middle of a character: "é" is two bytes.
    std::string accented = "éééé";
    EXPECT_EQ(LastLines(accented, 5), "éé");
}
