// The about window as the application shows it: made once, placed over the
// main window at every request, hidden by Close, Enter, Homepage... and the
// window manager's close button, and gone when the application quits.
#include "base/Messages.h"
#include "app/Raydock.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Button.h"
#include "kit/interface/StringView.h"
#include "ui/RDAboutWin.h"

#include "AboutTesting.h"
#include "InterfaceTesting.h"
#include "StandIn.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include <filesystem>
#include <fstream>

using namespace about_testing;
using interface_testing::OnDisplay;
using interface_testing::PeerOf;
using interface_testing::WindowLock;
using testing_support::WaitUntil;

namespace {

using AboutWindow = AboutFixture;

// The children this process has started, from every one of its threads.
std::string ChildProcesses()
{
    // Linux lists a child under the thread that started it, so one thread's file would miss a
    // process started from another. The lines are joined as they stand, without parsing; the
    // result is good for comparing two moments, not for counting. A list that cannot be read adds
    // nothing.
    std::string children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        std::string line;
        std::getline(list, line);
        children += line;
    }
    return children;
}

}

TEST_F(AboutWindow, IsMadeOnceAndPlacedOverTheMainWindowAtEveryRequest)
{
    Raydock application;
    BWindow* main = AttachMainWindow(application);
    // Nothing exists before the first request: the window is made on demand, not together with the
    // application.
    EXPECT_EQ(AboutWindowOf(application), nullptr);
    RunWhile(application, [&] {
        RDAboutWin* first = RequestAbout(application, BPoint(80, 130));
        // BRect holds the edges themselves, both included: 80 to 379 is 300 pixels across, 130 to
        // 313 is 184 down.
        EXPECT_EQ(first->Frame(), BRect(80, 130, 379, 313));
        // Moved away while shown (as RequestAbout does), it comes back with
        // the next request.
        RDAboutWin* second = RequestAbout(application, BPoint(80, 130));
        EXPECT_EQ(second, first);
        // The main window and the one about window: no second was made.
        EXPECT_EQ(application.CountWindows(), 2);

        // The place follows the main window's corner, 30 to the right and 80 down: with the main
        // window at (200, 100) the about window belongs at (230, 180).
        main->MoveTo(200, 100);
        EXPECT_EQ(RequestAbout(application, BPoint(230, 180)), first);
        // Frame() is the kit's side of the window, the widget is the display's. Sync lets the
        // display catch up before the widget is read; without it the old place could still be
        // there.
        first->Sync();
        QRect geometry;
        // Qt widgets may only be touched on the display's thread, so the geometry is fetched there
        // and carried out in a local variable.
        OnDisplay([&] { geometry = WidgetOf(first)->geometry(); });
        // QRect takes a width and a height where BRect takes edges, so the same window reads 300
        // by 184 here and 299 by 183 as a BRect's far corner.
        EXPECT_EQ(geometry, QRect(230, 180, 300, 184));
    });
}

TEST_F(AboutWindow, WithoutAMainWindowGoesWhereTheMainWindowFirstOpens)
{
    // No main window is attached, so there is no corner to measure from. The point expected is the
    // same (80, 130) as over a main window that has not been moved.
    Raydock application;
    RunWhile(application, [&] { EXPECT_NE(RequestAbout(application, BPoint(80, 130)), nullptr); });
}

TEST_F(AboutWindow, ShowsThePictureTheReleaseLineAndTheTwoButtonsAtTheirPlaces)
{
    Raydock application;
    AttachMainWindow(application);
    RunWhile(application, [&] {
        RDAboutWin* about = RequestAbout(application, BPoint(80, 130));
        BView* back;
        BStringView* text;
        BButton* close;
        BButton* homepage;
        {
            // The views may be read only while their window is locked. The braces let go of the
            // lock before the display is asked below, while the pointers found here stay in use.
            WindowLock lock(about);
            EXPECT_EQ(about->Title(), "About...");
            EXPECT_EQ(about->Type(), B_MODAL_WINDOW);
            EXPECT_EQ(about->Flags(), static_cast<uint32>(B_NOT_RESIZABLE));
            EXPECT_EQ(about->Bounds(), BRect(0, 0, 299, 183));
            back = about->FindView("back view");
            // The cast gives null both for a missing view and for one of another type. The ASSERT
            // below catches either before a pointer is used; it leaves only this lambda, not the
            // whole test.
            text = dynamic_cast<BStringView*>(about->FindView("about text"));
            close = dynamic_cast<BButton*>(about->FindView("close button"));
            homepage = dynamic_cast<BButton*>(about->FindView("home button"));
            ASSERT_TRUE(back && text && close && homepage);
            EXPECT_EQ(about->CountChildren(), 1);  // straight in the window
            EXPECT_EQ(about->ChildAt(0), back);
            EXPECT_EQ(back->Frame(), BRect(0, 0, 299, 183));
            EXPECT_EQ(back->ResizingMode(), static_cast<uint32>(B_FOLLOW_ALL_SIDES));
            EXPECT_EQ(text->Parent(), back);
            // From 5 to 294 is 290 pixels, the room that the release line is measured against
            // further down.
            EXPECT_EQ(text->Frame(), BRect(5, 97, 294, 117));
            EXPECT_EQ(text->Alignment(), B_ALIGN_CENTER);
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test of the prefix. What follows the comma is left open.
            EXPECT_EQ(std::string(text->Text()).rfind("Release 1.0.1, ", 0), 0u) << text->Text();
            EXPECT_EQ(close->Parent(), back);
            // The buttons are 81 pixels wide and stand side by side: Homepage... ends at 144 and
            // Close begins at 154, which leaves 9 pixels between them.
            EXPECT_EQ(close->Frame(), BRect(154, 148, 234, 173));
            EXPECT_STREQ(close->Label(), "Close");
            // Being the default button is what lets Enter close the window, which the next test
            // relies on.
            EXPECT_TRUE(close->IsDefault());
            EXPECT_EQ(about->DefaultButton(), close);
            EXPECT_EQ(close->Message()->what, static_cast<uint32>(ZV_ABOUT_CLOSE));
            EXPECT_EQ(homepage->Parent(), back);
            EXPECT_EQ(homepage->Frame(), BRect(64, 148, 144, 173));
            EXPECT_STREQ(homepage->Label(), "Homepage...");
            EXPECT_EQ(homepage->Message()->what, static_cast<uint32>(ZV_ABOUT_HOME));
        }

        // The widget's size limits and its picture are read next, so the display must first have
        // carried out what the window asked of it.
        about->Sync();
        QSize minimum, maximum;
        int lineWidth = 0;
        QImage shot;
        OnDisplay([&] {
            QWidget* widget = WidgetOf(about);
            minimum = widget->minimumSize();
            maximum = widget->maximumSize();
            // The label's own widget is found through the view's token, so the text is measured in
            // the font it is really drawn with.
            QWidget* line = interface_testing::TheDisplay().FindPeer(text->Token())->Widget();
            lineWidth = QFontMetrics(line->font()).horizontalAdvance(QString::fromUtf8(text->Text()));
            shot = widget->grab().toImage();
        });
        // Not resizable: the display holds it at 300 x 184.
        EXPECT_EQ(minimum, QSize(300, 184));
        EXPECT_EQ(maximum, QSize(300, 184));
        // The release line fits its 290 pixels whole.
        EXPECT_LE(lineWidth, 290);
        // The picture is behind the views: the band at the top is dark, the
        // lower half white.
        ASSERT_EQ(shot.size(), QSize(300, 184));
        // The picture is kept for someone to look at. Its saving is not checked, so a failure to
        // write it does not fail the test.
        shot.save(QString::fromStdString(testing_support::ArtifactFolder() + "/about-window-offscreen.png"));
        // qGray runs from 0 for black to 255 for white, and the limits leave some play for
        // shading. Two far corners of each area are sampled, away from the text and the buttons.
        // The size was asserted first because a pixel outside the image cannot be read.
        EXPECT_LT(qGray(shot.pixel(5, 5)), 40);
        EXPECT_LT(qGray(shot.pixel(295, 85)), 40);
        EXPECT_GT(qGray(shot.pixel(5, 140)), 240);
        EXPECT_GT(qGray(shot.pixel(295, 180)), 240);
    });
}

TEST_F(AboutWindow, CloseEnterEscapeAndHomepageOnlyHideIt)
{
    Raydock application;
    AttachMainWindow(application);
    RunWhile(application, [&] {
        RDAboutWin* about = RequestAbout(application, BPoint(80, 130));
        BButton* close;
        BButton* homepage;
        {
            WindowLock lock(about);
            close = dynamic_cast<BButton*>(about->FindView("close button"));
            homepage = dynamic_cast<BButton*>(about->FindView("home button"));
        }
        // Taken once the window is up, so that a process started while making it would not be
        // counted against the buttons.
        std::string childrenBefore = ChildProcesses();
        struct Way {
            const char* what;
            // Each press runs on the display's thread, through OnDisplay, as the user's own click
            // or key would.
            std::function<void()> press;
        };
        const Way ways[] = {
            { "Close", [&] { PeerOf<kit::qt::ButtonPeer>(close->Token())->click(); } },
            { "Enter",
                [&] {
                    // Enter goes to the window's widget, not to the button, so the window itself
                    // has to hand it to its default button. sendEvent delivers before it returns,
                    // which is why the event can live on the stack.
                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QApplication::sendEvent(WidgetOf(about), &enter);
                } },
            { "Homepage...", [&] { PeerOf<kit::qt::ButtonPeer>(homepage->Token())->click(); } },
            { "Escape",
                [&] {
                    QWidget* window = WidgetOf(about);
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    // A key normally arrives at the widget with the focus, so Escape is sent
                    // there. If nothing has the focus, focusWidget() is null and the window takes
                    // it.
                    QApplication::sendEvent(window->focusWidget() ? window->focusWidget() : window, &escape);
                } },
        };
        for (const Way& way : ways) {
            // Every turn shows the window anew. Without this it would still be hidden from the
            // turn before, and the wait below would pass without the press having done anything.
            EXPECT_EQ(RequestAbout(application, BPoint(80, 130)), about) << way.what;
            OnDisplay(way.press);
            // The press only sets the hiding off; it need not be done when OnDisplay returns, so
            // the test waits for it.
            WaitUntil([&] { return HiddenOnScreen(about); });
            // Still the same window, alive and listening.
            EXPECT_EQ(AboutWindowOf(application), about) << way.what;
            // A messenger is valid only while its target lives, which tells a hidden window from
            // one that has quit.
            EXPECT_TRUE(BMessenger(about).IsValid()) << way.what;
        }
        // Homepage... opened no page: nothing was started.
        EXPECT_EQ(ChildProcesses(), childrenBefore);
    });
}

TEST_F(AboutWindow, TheWindowManagersCloseHidesItUntilTheNextRequestAndQuittingClosesIt)
{
    // A messenger and not a pointer, because the last check comes after the window is gone: a
    // messenger can still be asked then, while a pointer would lead to a deleted object.
    BMessenger aboutWindow;
    {
        Raydock application;
        AttachMainWindow(application);
        RunWhile(application, [&] {
            RDAboutWin* about = RequestAbout(application, BPoint(80, 130));
            aboutWindow = BMessenger(about);
            // QWidget::close() sends the widget a close event, as the window manager's button
            // does.
            OnDisplay([&] { WidgetOf(about)->close(); });
            WaitUntil([&] { return HiddenOnScreen(about); });
            // The application still holds a live window, and shows it again.
            EXPECT_TRUE(aboutWindow.IsValid());
            EXPECT_EQ(RequestAbout(application, BPoint(80, 130)), about);
            // The second round shows that the hiding works again after the window has come back,
            // and not just the first time.
            OnDisplay([&] { WidgetOf(about)->close(); });
            WaitUntil([&] { return HiddenOnScreen(about); });
            // Shown once more and left so: the application quits with the window on the screen.
            EXPECT_EQ(RequestAbout(application, BPoint(80, 130)), about);
        });
        // Asked with the other windows as the application quit, it agreed.
        EXPECT_FALSE(aboutWindow.IsValid());
    }
}
