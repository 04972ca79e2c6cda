// The custom size dialog on its own, reporting to a window that records what
// it is sent.
#include "ui/RDImgSizeWin.h"

#include "base/Messages.h"
#include "kit/app/Message.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"

#include "UiTesting.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QWidget>

#include <climits>

using namespace ui_testing;
using testing_support::Watchdog;

namespace {

// Each test gets a fresh dialog and a target window that records the messages it receives. Set
// drives the dialog as a user would, through its entries and its button, and turns what arrived at
// the target into a size or nothing. The tests then look at three things: what was sent, whether
// the dialog is hidden, and what its views still show.
class CustomSizeDialog : public testing::Test {
protected:
    CustomSizeDialog()
    {
        target->Show();
        dialog->Show();
        dialog->Sync();
    }

    ~CustomSizeDialog() override
    {
        // The dialog was built with a pointer to the target, so it is closed first and the target
        // outlives it.
        interface_testing::CloseWindow(dialog);
        target->AllowQuit(true);
        interface_testing::CloseWindow(target);
    }

    // Types both entries and presses Set; the size the target got, if any.
    std::optional<std::pair<int32, int32>> Set(const std::string& width, const std::string& height)
    {
        // The target keeps its messages over several calls, so a new one is recognised by the
        // count having grown.
        size_t before = target->Messages().size();
        Type(Find<BTextControl>(dialog, "width ctrl"), width);
        Type(Find<BTextControl>(dialog, "height ctrl"), height);
        Click(Find<BButton>(dialog, "ok button"));
        // The target has to have handled its queue before its record is read, or a size just sent
        // could be missed and taken for a refusal.
        WaitUntilHandled(target);
        std::vector<Received> received = target->Messages();
        if (received.size() == before)
            return std::nullopt;
        // One press of the button may send one message at most; a second would fail here.
        EXPECT_EQ(received.size(), before + 1);
        const BMessage& size = received.back().message;
        EXPECT_EQ(size.what, ZV_NEW_SIZE);
        return std::make_pair(size.FindInt32("width"), size.FindInt32("height"));
    }

    // Declared first, so it is in place before the windows are built and goes only after the
    // destructor has closed them.
    Watchdog watchdog { "custom size dialog" };
    RecordingWindow* target = new RecordingWindow(BRect(100, 100, 400, 275), "target");
    // Members are initialised in the order of their declaration, and this one needs the target
    // above it.
    RDImgSizeWin* dialog = new RDImgSizeWin(target);
};

}

TEST_F(CustomSizeDialog, IsBuiltAsASmallModalWindowWithTwoEntriesAndTwoButtons)
{
    EXPECT_EQ(dialog->Frame(), BRect(0, 0, 150, 135));
    EXPECT_EQ(dialog->Title(), "Custom size");
    EXPECT_EQ(dialog->Type(), B_MODAL_WINDOW);
    EXPECT_EQ(dialog->Flags(), B_NOT_RESIZABLE);
    // The views belong to the dialog's thread, so the lock is held while they are read, here to
    // the end of the test.
    WindowLock lock(dialog);
    BView* back = dialog->FindView("back view");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Frame(), BRect(0, 0, 150, 135));
    EXPECT_EQ(back->ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
    auto* box = dynamic_cast<BBox*>(back->ChildAt(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Frame(), BRect(6, 6, 144, 129));
    EXPECT_STREQ(box->Label(), "Custom size");
    EXPECT_EQ(box->Border(), B_FANCY_BORDER);

    struct Expected {
        const char* name;
        BRect frame;
    };
    // Both buttons are 59.5 wide, with a gap of 5 between them: 7 to 66.5 and 71.5 to 131.
    const Expected children[] = {
        { "width ctrl", BRect(5, 25, 105, 45) },
        { "height ctrl", BRect(5, 50, 105, 70) },
        { "ok button", BRect(7, 88, 66.5, 113) },
        { "cancel button", BRect(71.5, 88, 131, 113) },
    };
    // Four children are compared with the table; the fifth, the problem line, is checked at the
    // end.
    ASSERT_EQ(box->CountChildren(), 5);
    for (int32 i = 0; i < 4; ++i) {
        EXPECT_STREQ(box->ChildAt(i)->Name(), children[i].name);
        EXPECT_EQ(box->ChildAt(i)->Frame(), children[i].frame) << children[i].name;
        EXPECT_EQ(box->ChildAt(i)->ResizingMode(), B_FOLLOW_LEFT | B_FOLLOW_TOP) << children[i].name;
    }
    auto* width = dynamic_cast<BTextControl*>(box->ChildAt(0));
    auto* height = dynamic_cast<BTextControl*>(box->ChildAt(1));
    for (BTextControl* entry : { width, height }) {
        alignment label;
        alignment text;
        entry->GetAlignment(&label, &text);
        EXPECT_EQ(entry->Divider(), 50);
        EXPECT_EQ(label, B_ALIGN_RIGHT);
        EXPECT_EQ(text, B_ALIGN_CENTER);
        EXPECT_STREQ(entry->Text(), "");
        // The entries have no message of their own, so what is typed is read only when a button
        // asks for it.
        EXPECT_EQ(entry->Message(), nullptr);
    }
    EXPECT_STREQ(width->Label(), "Width:");
    EXPECT_STREQ(height->Label(), "Height:");
    auto* ok = dynamic_cast<BButton*>(box->ChildAt(2));
    auto* cancel = dynamic_cast<BButton*>(box->ChildAt(3));
    EXPECT_STREQ(ok->Label(), "Set");
    EXPECT_EQ(ok->Command(), ZV_SIZE_OK);
    // The default button is the one Enter presses.
    EXPECT_TRUE(ok->IsDefault());
    EXPECT_STREQ(cancel->Label(), "Cancel");
    EXPECT_EQ(cancel->Command(), ZV_SIZE_CANCEL);
    BLooper* looper = nullptr;
    // The button reports to the dialog, not to the target, which gives the dialog the chance to
    // check the entries before anything is sent.
    EXPECT_EQ(ok->Target(&looper), dialog);
    // Between the entries and the buttons, a line that is empty until Set
    // has something to say.
    auto* problem = dynamic_cast<BStringView*>(box->ChildAt(4));
    ASSERT_NE(problem, nullptr);
    EXPECT_STREQ(problem->Name(), "problem line");
    EXPECT_EQ(problem->Frame(), BRect(5, 71, 133, 87));
    EXPECT_STREQ(problem->Text(), "");
    EXPECT_EQ(problem->Alignment(), B_ALIGN_CENTER);
}

// Runs every case through the same dialog, so a complaint left by one case has to be replaced or
// cleared by the next. The width is judged before the height: with "0" in both, only the width is
// named.
TEST_F(CustomSizeDialog, SetSendsTwoSizesPovRayRendersAsStrtolReadsThemAndSaysWhyNot)
{
    struct Case {
        const char* width;
        const char* height;
        std::optional<std::pair<int32, int32>> sent;
        const char* problem;  // the line's text when nothing is sent
    };
    // Reading skips leading blanks, takes a sign and stops at the first character that is no
    // digit, so "800px" gives 800. "0x20" stops at the x and gives 0, which is out of range,
    // whereas "px" gives no number at all. Values too large for 32 bits count as out of range.
    const Case cases[] = {
        { "640", "480", std::make_pair(640, 480), "" },
        { "  800", "600", std::make_pair(800, 600), "" },
        { "800px", "600", std::make_pair(800, 600), "" },
        { "+12", "\t34", std::make_pair(12, 34), "" },
        { "1", "1000000", std::make_pair(1, 1000000), "" },
        { "-100", "480", std::nullopt, "Width: 1\u20131000000" },
        { "1000001", "480", std::nullopt, "Width: 1\u20131000000" },
        { "99999999999", "480", std::nullopt, "Width: 1\u20131000000" },
        { "640", "-99999999999", std::nullopt, "Height: 1\u20131000000" },
        { "0x20", "480", std::nullopt, "Width: 1\u20131000000" },
        { "0", "480", std::nullopt, "Width: 1\u20131000000" },
        { "0", "0", std::nullopt, "Width: 1\u20131000000" },
        { "", "480", std::nullopt, "Width: no number" },
        { "word", "480", std::nullopt, "Width: no number" },
        { "-", "480", std::nullopt, "Width: no number" },
        { "640", "", std::nullopt, "Height: no number" },
        { "640", "px", std::nullopt, "Height: no number" },
        { "", "", std::nullopt, "Width: no number" },
        // Put right, it goes.
        { "640", "480", std::make_pair(640, 480), "" },
    };
    auto* line = Find<BStringView>(dialog, "problem line");
    ASSERT_NE(line, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.width << "\" by \"" << c.height << "\"");
        // A size that was sent hid the dialog, so it is shown again before the next case.
        dialog->Show();
        EXPECT_EQ(Set(c.width, c.height), c.sent);
        // Sent: the dialog goes; not sent: it stays with the text as typed.
        EXPECT_EQ(Hidden(dialog), c.sent.has_value());
        std::string problem;
        {
            // The text is copied in a short scope, so the lock is released before Sync and
            // OnDisplay below.
            WindowLock lock(dialog);
            EXPECT_STREQ(Find<BTextControl>(dialog, "width ctrl")->Text(), c.width);
            problem = line->Text();
        }
        EXPECT_EQ(problem, c.problem);
        // The whole of it shows in the line, in the font it is drawn with.
        dialog->Sync();
        int needed = 0;
        int room = 0;
        OnDisplay([&] {
            QWidget* widget = TheDisplay().FindPeer(line->Token())->Widget();
            // Measured with the widget's own font; an empty line needs 0 and fits in any case.
            needed = QFontMetrics(widget->font()).horizontalAdvance(QString::fromStdString(problem));
            room = widget->width();
        });
        EXPECT_LE(needed, room);
    }
}

TEST_F(CustomSizeDialog, CancelClearsTheComplaint)
{
    EXPECT_EQ(Set("-5", "480"), std::nullopt);
    auto* line = Find<BStringView>(dialog, "problem line");
    {
        // The lock must be gone before the click, because the dialog's thread needs it to handle
        // the button's message.
        WindowLock lock(dialog);
        EXPECT_STREQ(line->Text(), "Width: 1\u20131000000");
    }
    Click(Find<BButton>(dialog, "cancel button"));
    // Cancel hid the dialog; showing it again gives the state a user finds on coming back: no
    // complaint, but the refused "-5" still in the entry.
    dialog->Show();
    WindowLock lock(dialog);
    EXPECT_STREQ(line->Text(), "");
    EXPECT_STREQ(Find<BTextControl>(dialog, "width ctrl")->Text(), "-5");
}

TEST_F(CustomSizeDialog, CancelHidesAndSendsNothingAndTheTextStays)
{
    Type(Find<BTextControl>(dialog, "width ctrl"), "320");
    Click(Find<BButton>(dialog, "cancel button"));
    // Waiting first gives a message sent by mistake the time to be recorded; otherwise the empty
    // record would prove little.
    WaitUntilHandled(target);
    EXPECT_TRUE(Hidden(dialog));
    EXPECT_TRUE(target->Messages().empty());
    dialog->Show();
    WindowLock lock(dialog);
    EXPECT_STREQ(Find<BTextControl>(dialog, "width ctrl")->Text(), "320");
}

TEST_F(CustomSizeDialog, EscapeIsCancelWhereverTheFocusIs)
{
    Type(Find<BTextControl>(dialog, "width ctrl"), "320");
    OnDisplay([&] {
        auto* entry = PeerOf<kit::qt::TextControlPeer>(Find<BTextControl>(dialog, "width ctrl")->Token());
        // The focus goes to the inner line entry, as after a mouse click, and takes effect only in
        // an active window. Escape then has to work although an entry is receiving the keys.
        QApplication::setActiveWindow(entry->window());
        entry->Editor()->setFocus(Qt::MouseFocusReason);
    });
    PressEscape(dialog);
    WaitUntilHandled(target);
    EXPECT_TRUE(Hidden(dialog));
    EXPECT_TRUE(target->Messages().empty());
    dialog->Show();
    WindowLock lock(dialog);
    EXPECT_STREQ(Find<BTextControl>(dialog, "width ctrl")->Text(), "320");
}

TEST_F(CustomSizeDialog, TheCloseButtonOnlyHidesIt)
{
    // This closes the widget on the display's side. The dialog learns of it on its own thread, so
    // hiding is awaited rather than checked at once.
    OnDisplay([&] { TheDisplay().FindPeer(dialog->Token())->Widget()->close(); });
    ASSERT_TRUE(Eventually([&] { return Hidden(dialog); }));
    // Still there to be shown again.
    dialog->Show();
    EXPECT_FALSE(Hidden(dialog));
    // Beyond being visible, the dialog must still have a running thread that works through its
    // messages.
    WaitUntilHandled(dialog);
}

TEST_F(CustomSizeDialog, EnterPressesSet)
{
    Type(Find<BTextControl>(dialog, "width ctrl"), "320");
    Type(Find<BTextControl>(dialog, "height ctrl"), "200");
    // Enter goes to the dialog without a button being clicked, so a message can arrive only
    // through the default button.
    PressEnter(dialog);
    WaitUntilHandled(target);
    // Asserted, since the next line reads the first message.
    ASSERT_EQ(target->Messages().size(), 1u);
    EXPECT_EQ(target->Messages()[0].message.FindInt32("width"), 320);
}
