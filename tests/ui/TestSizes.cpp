// Image sizes: the presets and the custom sizes that come from the dialog,
// as the window lists, marks and remembers them and hands them to POV-Ray.
#include "UiTesting.h"

#include "base/Messages.h"
#include "kit/app/Message.h"
#include "kit/interface/Button.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"
#include "ui/RDImgSizeWin.h"

#include "CapturedOutput.h"
#include "StandIn.h"

#include <functional>

using namespace ui_testing;
using testing_support::Captured;

namespace {

class Sizes : public MainWindowTest {
protected:
    void SetUp() override
    {
        Start();
        Captured([&] { Open({ Scene("scenes/glass.pov") }); });
    }

    // Searches the application's windows by type and gives the first size dialog, or null when
    // none has been made. A dialog put away by Cancel stays in that list, merely hidden, so a
    // result that isn't null does not mean it is on screen.
    RDImgSizeWin* Dialog()
    {
        for (int32 i = 0; i < App().CountWindows(); ++i) {
            if (auto* dialog = dynamic_cast<RDImgSizeWin*>(App().WindowAt(i)))
                return dialog;
        }
        return nullptr;
    }

    // The user picks "Custom...", types the two numbers and presses Set.
    testing_support::Output EnterCustomSize(const std::string& width, const std::string& height)
    {
        // An ASSERT inside this lambda leaves just the lambda. If the dialog is missing, the
        // failure is recorded and the caller still gets the output captured so far.
        return Captured([&] {
            Choose(Field("size control"), "Custom...");
            RDImgSizeWin* dialog = Dialog();
            ASSERT_NE(dialog, nullptr);
            // Choose waits for the main window's thread, while the dialog is a window with a
            // thread of its own. It has to be brought up to date before its fields are used.
            dialog->Sync();
            Type(Find<BTextControl>(dialog, "width ctrl"), width);
            Type(Find<BTextControl>(dialog, "height ctrl"), height);
            Click(Find<BButton>(dialog, "ok button"));
            // The size travels from the dialog to this window.
            WaitUntilHandled(Window());
        });
    }

    // The size POV-Ray is given.
    std::vector<std::string> RenderedSize()
    {
        Captured([&] { RenderToTheEnd(); });
        std::vector<std::string> record = povray.Record();
        if (record.size() < 5)
            return {};
        return { record[3], record[4] };
    }

    std::vector<std::string> SizeLabels() { return Labels(Window(), Menu("size control")); }

    testing_support::StandIn povray { "povray" };
};


}

TEST_F(Sizes, APresetSetsTheRenderSize)
{
    // Before a size is chosen the render gets 16 by 16, so the later values can come from nowhere
    // but the choice.
    EXPECT_EQ(RenderedSize(), std::vector<std::string>({ "+W16", "+H16" }));
    Choose(Field("size control"), "1024x768");
    EXPECT_EQ(Marked(Window(), Menu("size control")), "1024x768");
    EXPECT_EQ(RenderedSize(), std::vector<std::string>({ "+W1024", "+H768" }));
}

TEST_F(Sizes, ANewCustomSizeIsAddedMarkedRememberedAndRendered)
{
    // Spaces before the number and letters after it are ignored: "  1000px" counts as 1000.
    auto output = EnterCustomSize("  1000px", "562");
    EXPECT_EQ(output.out, "RDPrefs::SetSize : width=1000 height=562\n");
    EXPECT_TRUE(Hidden(Dialog()));
    EXPECT_EQ(SizeLabels(), SizeMenuWith({ "1000x562" }));
    EXPECT_EQ(Marked(Window(), Menu("size control")), "1000x562");
    // The added item must carry the same kind of message as one that sets a size, with both
    // numbers in it, so that picking it later works without the dialog.
    BMessage carried = MessageOf("size control", "1000x562");
    EXPECT_EQ(carried.what, ZV_SET_SIZE);
    EXPECT_EQ(carried.FindInt32("width"), 1000);
    EXPECT_EQ(carried.FindInt32("height"), 562);
    EXPECT_EQ(RenderedSize(), std::vector<std::string>({ "+W1000", "+H562" }));

    // The next one goes after it, and both are saved, the newest first.
    EnterCustomSize("720", "576");
    EXPECT_EQ(SizeLabels(), SizeMenuWith({ "1000x562", "720x576" }));
    program->CloseWindow();
    // Each attribute holds width and then height as four bytes, lowest first: 720 is 0x02D0,
    // giving D0 02 00 00, and 576 is 0x0240. In size1, 1000 is 0x03E8 and 562 is 0x0232.
    EXPECT_EQ(settings.Attribute("size0"), settings_testing::Bytes({ 0xD0, 0x02, 0, 0, 0x40, 0x02, 0, 0 }));
    EXPECT_EQ(settings.Attribute("size1"), settings_testing::Bytes({ 0xE8, 0x03, 0, 0, 0x32, 0x02, 0, 0 }));
}

// Listed sizes are matched by their numbers, so typing 640 and 480 ends at the preset. With
// nothing added there is nothing to remember either, which is why size0 must be absent after
// closing.
TEST_F(Sizes, ACustomSizeEqualToAListedOneMarksItAndAddsNothing)
{
    auto output = EnterCustomSize("640", "480");
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(SizeLabels(), SizeMenuWith({}));
    EXPECT_EQ(Marked(Window(), Menu("size control")), "640x480");
    EXPECT_EQ(RenderedSize(), std::vector<std::string>({ "+W640", "+H480" }));
    program->CloseWindow();
    EXPECT_FALSE(settings.Attribute("size0").has_value());
}

TEST_F(Sizes, ASizePovRayWouldNotRenderStaysInTheDialogAndReachesNothing)
{
    // A known size is in force before the bad input starts. The render after the loop must still
    // use it, which shows that no refused entry changed it.
    Choose(Field("size control"), "800x600");
    struct Case {
        const char* width;
        const char* height;
        const char* problem;
    };
    // The cases keep two complaints apart: a number out of range and no number at all. 0 and -640
    // are numbers below 1, and 1000001 is one too many. 99999999999 doesn't fit in 32 bits and
    // must be called out of range, not wrap round to some other value.
    const Case cases[] = {
        { "-640", "480", "Width: 1\u20131000000" },
        { "99999999999", "480", "Width: 1\u20131000000" },
        { "640", "1000001", "Height: 1\u20131000000" },
        { "0", "480", "Width: 1\u20131000000" },
        { "abc", "480", "Width: no number" },
        { "640", "", "Height: no number" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.width << "\" by \"" << c.height << "\"");
        auto output = EnterCustomSize(c.width, c.height);
        EXPECT_EQ(output.out, "");
        EXPECT_FALSE(Hidden(Dialog()));
        {
            // The lock ends with this block. Click below waits for the dialog's own thread, which
            // can't handle anything while the test holds the lock.
            WindowLock lock(Dialog());
            EXPECT_STREQ(Find<BStringView>(Dialog(), "problem line")->Text(), c.problem);
        }
        EXPECT_EQ(SizeLabels(), SizeMenuWith({}));
        Click(Find<BButton>(Dialog(), "cancel button"));
    }
    EXPECT_EQ(RenderedSize(), std::vector<std::string>({ "+W800", "+H600" }));

    // A size the window is sent some other way is held to the same.
    BMessage negative(ZV_NEW_SIZE);
    // This skips the dialog and its checks, so the window itself has to refuse the width of -100.
    negative.AddInt32("width", -100);
    negative.AddInt32("height", 480);
    Window()->PostMessage(&negative);
    WaitUntilHandled(Window());
    EXPECT_EQ(SizeLabels(), SizeMenuWith({}));

    program->CloseWindow();
    EXPECT_FALSE(settings.Attribute("size0").has_value());
}

// The upper edge of the range: 1000000 is accepted where the test above has 1000001 refused, and 1
// is the lower edge for the other side.
TEST_F(Sizes, TheLargestSidePovRayRendersIsTaken)
{
    auto output = EnterCustomSize("1000000", "1");
    EXPECT_EQ(output.out, "RDPrefs::SetSize : width=1000000 height=1\n");
    EXPECT_TRUE(Hidden(Dialog()));
    EXPECT_EQ(SizeLabels(), SizeMenuWith({ "1000000x1" }));
    EXPECT_EQ(RenderedSize(), std::vector<std::string>({ "+W1000000", "+H1" }));
}

TEST_F(Sizes, TheDialogComesUpBesideTheWindowWhereverItIsAndKeepsItsText)
{
    Choose(Field("size control"), "Custom...");
    RDImgSizeWin* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    BRect frame = Window()->Frame();
    // The dialog's corner lies 20 to the right of and 20 below the window's. After the move to
    // 300, 200 that makes 320, 220, so the place is worked out at each opening, not just the
    // first.
    EXPECT_EQ(dialog->Frame().LeftTop(), BPoint(frame.left + 20, frame.top + 20));
    EXPECT_FALSE(Hidden(dialog));
    dialog->Sync();
    Type(Find<BTextControl>(dialog, "width ctrl"), "1234");
    Click(Find<BButton>(dialog, "cancel button"));
    EXPECT_TRUE(Hidden(dialog));
    EXPECT_EQ(SizeLabels(), SizeMenuWith({}));

    Window()->MoveTo(300, 200);
    Choose(Field("size control"), "Custom...");
    // The second opening shows the same window object again. That is how the cancelled "1234" is
    // still in its field.
    EXPECT_EQ(Dialog(), dialog);
    EXPECT_EQ(dialog->Frame().LeftTop(), BPoint(320, 220));
    EXPECT_FALSE(Hidden(dialog));
    WindowLock lock(dialog);
    EXPECT_STREQ(Find<BTextControl>(dialog, "width ctrl")->Text(), "1234");
}

TEST_F(Sizes, TheDialogClosesWithTheApplication)
{
    Choose(Field("size control"), "Custom...");
    ASSERT_NE(Dialog(), nullptr);
    // Quitting asks every window; a dialog that refused would keep the
    // application, and this test, from ending.
    program->CloseWindow();
}

TEST_F(Sizes, WhileTheDialogIsUpAndAfterItIsPutAwayTheFieldShowsTheSizeInForce)
{
    struct Way {
        const char* what;
        std::function<void(RDImgSizeWin*)> putAway;
    };
    const Way ways[] = {
        { "Cancel", [](RDImgSizeWin* dialog) { Click(Find<BButton>(dialog, "cancel button")); } },
        { "Escape", [](RDImgSizeWin* dialog) { PressEscape(dialog); } },
        { "the close button",
            [](RDImgSizeWin* dialog) {
                // This closes the dialog's widget directly on the display thread, without the wait
                // that Click and PressEscape include, so the hiding has to be polled for.
                OnDisplay([&] { TheDisplay().FindPeer(dialog->Token())->Widget()->close(); });
                ASSERT_TRUE(Eventually([&] { return Hidden(dialog); }));
            } },
    };
    // Reads what the field displays, which is separate from the marked item: with no size chosen
    // nothing is marked, yet the field still shows the menu's title.
    auto shown = [&] {
        BMenuField* field = Field("size control");
        WindowLock lock(Window());
        return std::string(field->Menu()->ShownLabel());
    };
    // No size chosen yet: the menu's title, not "Custom...".
    for (const char* before : { "", "1024x768" }) {
        if (*before)
            Choose(Field("size control"), before);
        std::string expected = *before ? before : "Choose Image Size";
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.what) + " with " + expected);
            Choose(Field("size control"), "Custom...");
            RDImgSizeWin* dialog = Dialog();
            ASSERT_NE(dialog, nullptr);
            dialog->Sync();
            EXPECT_EQ(shown(), expected);
            way.putAway(dialog);
            WaitUntilHandled(Window());
            EXPECT_TRUE(Hidden(dialog));
            EXPECT_EQ(shown(), expected);
            EXPECT_EQ(Marked(Window(), Menu("size control")), *before ? before : "");
        }
    }
    EXPECT_EQ(RenderedSize(), std::vector<std::string>({ "+W1024", "+H768" }));
}
