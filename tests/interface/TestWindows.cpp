/*
 * Drives kit windows, alerts, bitmaps and screens and checks what arrives in the Qt widgets that
 * stand for them. A typical test calls a window from the test's thread, uses Sync() to let its
 * requests reach the display, and then inspects or operates the peer widget inside OnDisplay().
 * Results come back through locals captured by reference, or as messages that a RecordingWindow
 * has collected on its own thread, which is why those are awaited with WaitFor() or Eventually().
 * The last tests stop and restart the display itself, so they depend on each window being closed
 * and the display being left in a state the next test can start from.
 */
#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/app/Invoker.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/Button.h"
#include "kit/interface/Screen.h"
#include "kit/interface/StringView.h"

#include "kit/qt/ApplicationIdentity.h"

#include "CapturedOutput.h"
#include "InterfaceTesting.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QKeyEvent>
#include <QWheelEvent>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace interface_testing;
using testing_support::Watchdog;

TEST(Windows, AreMadeHiddenAndOneHideHidesAfterAnyNumberOfShows)
{
    Watchdog watchdog("ShowHide");
    auto* window = new RecordingWindow(BRect(10, 10, 110, 60), "show");
    EXPECT_TRUE(window->IsHidden());
    // Starts as the opposite of the expected value, so the check cannot pass unless the lambda
    // really ran.
    bool visible = true;
    // The peer is dereferenced without a null check below, so the request that makes it has to be
    // through first.
    window->Sync();
    OnDisplay([&] { visible = TheDisplay().FindPeer(window->Token())->Widget()->isVisible(); });
    EXPECT_FALSE(visible);
    // Shows are not counted: if they were, two shows and one hide would leave 2 - 1 = 1 and the
    // window visible.
    window->Show();
    window->Show();
    window->Hide();
    EXPECT_TRUE(window->IsHidden());
    window->Sync();
    OnDisplay([&] { visible = TheDisplay().FindPeer(window->Token())->Widget()->isVisible(); });
    EXPECT_FALSE(visible);
    CloseWindow(window);
}

TEST(Windows, FrameIsTheContentAreaAndFollowsMoves)
{
    Watchdog watchdog("Frame");
    auto* window = new RecordingWindow(BRect(50, 50, 350, 225), "Raydock");
    window->SetTitle("Scenecaster 1.0.1");
    window->MoveTo(70, 80);
    window->ResizeTo(300, 175);
    // MoveTo() sets the left top corner and ResizeTo() the distance to the far edges: 70 + 300 =
    // 370 and 80 + 175 = 255.
    EXPECT_EQ(window->Frame(), BRect(70, 80, 370, 255));
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 300, 175));
    window->Show();
    window->Sync();
    QRect geometry;
    QString title;
    OnDisplay([&] {
        QWidget* peer = TheDisplay().FindPeer(window->Token())->Widget();
        geometry = peer->geometry();
        title = peer->windowTitle();
    });
    // A BRect names its last pixels while a QRect counts pixels, so a width of 300 is 301 pixels
    // and a height of 175 is 176.
    EXPECT_EQ(geometry, QRect(70, 80, 301, 176));
    EXPECT_EQ(title, "Scenecaster 1.0.1");
    // Another thread may read the frame at any time.
    std::atomic<bool> stop { false };
    std::thread reader([&] {
        while (!stop)
            (void)window->Frame();
    });
    // The last step is i = 49, which puts the left edge at 70 + 49 = 119, the value checked once
    // the reader has stopped.
    for (int i = 0; i < 50; ++i)
        window->MoveTo(70 + i, 80);
    // Must come before join(): the reader loops until it sees this.
    stop = true;
    reader.join();
    EXPECT_EQ(window->Frame().left, 119);
    CloseWindow(window);
}

TEST(Windows, TheCloseButtonAsksQuitRequestedOnTheWindowsThread)
{
    Watchdog watchdog("CloseButton");
    auto* window = new RecordingWindow(BRect(10, 10, 110, 60), "close me");
    window->Show();
    window->Sync();
    // Closes the widget as a user would, which has to turn into a question to the kit window and
    // not end it from the display's side.
    OnDisplay([&] { TheDisplay().FindPeer(window->Token())->Widget()->close(); });
    // The request is counted on the window's own thread, some time after close() has returned
    // here, so the count is polled.
    ASSERT_TRUE(Eventually([&] { return window->QuitRequests() == 1; }));
    // It refused: the window is still there and still works.
    window->PostMessage('stil');
    ASSERT_TRUE(window->WaitFor(1));
    window->AllowQuit(true);
    // Taken while the window still exists. After the accepted close the pointer is not used again,
    // and the thread's id is what remains to wait on.
    thread_id thread = window->Thread();
    OnDisplay([&] { TheDisplay().FindPeer(window->Token())->Widget()->close(); });
    status_t value;
    // The thread ending shows that the window quit by itself; this test makes no CloseWindow()
    // call, since nothing is left to close.
    EXPECT_EQ(wait_for_thread(thread, &value), B_OK);
}

TEST(Windows, WheelTurnsArriveWithTheVerticalDelta)
{
    Watchdog watchdog("Wheel");
    auto* window = new RecordingWindow(BRect(10, 10, 110, 60), "wheel");
    window->Show();
    window->Sync();
    OnDisplay([&] {
        QWidget* peer = TheDisplay().FindPeer(window->Token())->Widget();
        // Qt gives the angle in eighths of a degree, 120 to a usual wheel step. The pixel delta is
        // left empty, so the angle is the one figure to work from: -240 is two steps, and with the
        // sign turned round the message carries 2.0.
        QWheelEvent wheel(QPointF(5, 5), QPointF(15, 15), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(peer, &wheel);
    });
    ASSERT_TRUE(window->WaitFor(1));
    Received wheel = window->Messages()[0];
    EXPECT_EQ(wheel.what, static_cast<uint32>(B_MOUSE_WHEEL_CHANGED));
    EXPECT_EQ(wheel.message.FindFloat("be:wheel_delta_y"), 2.0f);
    CloseWindow(window);
}

namespace {

// Opens an alert from its own thread, as a window handling a message would.
class AlertingWindow : public RecordingWindow {
public:
    explicit AlertingWindow(BRect frame = BRect(20, 20, 220, 120))
        : RecordingWindow(frame, "alerting")
    {
    }
    // Go() holds this window's thread until the alert is answered, and the message is recorded
    // after that. WaitFor(1) on this window therefore also means that the alert has been answered
    // and its answer stored.
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'alrt') {
            auto* alert = new BAlert("", "POV-Ray returned an error with the following message :\n\n<b>not bold</b>",
                "Ok", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
            // Stored before Go(), because the test needs the token to find the alert's peer while
            // this thread is held, and the alert is not touched after Go() has returned.
            alertToken = alert->Token();
            answer = alert->Go();
        }
        RecordingWindow::MessageReceived(message);
    }
    // Both values are written on the window's thread and read on the test's, hence atomic. -1
    // stands for no alert made yet.
    std::atomic<int32> alertToken { -1 };
    // -2 stands for no answer yet; it cannot be mistaken for a button, as those are numbered from
    // 0.
    std::atomic<int32> answer { -2 };
};

}

// The caller is held in Go() while a second window paints and handles a button press; the caller's
// answer must still be missing at that point, and must arrive once the alert's button is clicked.
TEST(Windows, AnAlertBlocksItsCallerWhileOtherWindowsGoOn)
{
    Watchdog watchdog("Alert");
    auto* caller = new AlertingWindow;
    auto* other = new RecordingWindow(BRect(300, 20, 400, 120), "other");
    auto* button = new BButton(BRect(5, 5, 90, 30), "button", "Press", new BMessage('pres'));
    other->AddChild(button);
    caller->Show();
    other->Show();
    caller->PostMessage('alrt');
    ASSERT_TRUE(Eventually([&] { return caller->alertToken >= 0; }));
    other->Sync();

    // The calling window waits in Go(); the other one paints and works.
    QString shown;
    bool painted = false;
    // The token is published before Go() puts the alert on the display, so a known token does not
    // mean there is a peer yet. The lookup is repeated until the label has text.
    ASSERT_TRUE(Eventually([&] {
        OnDisplay([&] {
            if (auto* peer = TheDisplay().FindPeer(caller->alertToken)) {
                if (auto* label = peer->Widget()->findChild<QLabel*>("alert text"))
                    shown = label->text();
            }
        });
        return !shown.isEmpty();
    }));
    EXPECT_EQ(shown, "POV-Ray returned an error with the following message :\n\n<b>not bold</b>");
    OnDisplay([&] {
        QWidget* peer = TheDisplay().FindPeer(other->Token())->Widget();
        painted = !peer->grab().isNull();
        // The click sends 'pres' to the second window, whose thread must be free to record it.
        PeerOf<kit::qt::ButtonPeer>(button->Token())->click();
    });
    EXPECT_TRUE(painted);
    ASSERT_TRUE(other->WaitFor(1));
    // Checked after the other window has done its work, which proves that the work was done during
    // the wait and not after it.
    EXPECT_EQ(caller->answer.load(), -2);

    OnDisplay([&] {
        TheDisplay().FindPeer(caller->alertToken)->Widget()->findChild<QPushButton*>("Ok")->click();
    });
    ASSERT_TRUE(caller->WaitFor(1));
    // "Ok" is the first button, so its index is 0.
    EXPECT_EQ(caller->answer.load(), 0);
    // The alert is gone by itself.
    ASSERT_TRUE(Eventually([&] {
        // Go() may return before the peer has been taken down, so its absence is polled as well.
        bool gone = false;
        OnDisplay([&] { gone = TheDisplay().FindPeer(caller->alertToken) == nullptr; });
        return gone;
    }));
    CloseWindow(caller);
    CloseWindow(other);
}

// Compares the centres of the alert and of its caller while another window is the active one. The
// caller's centre is near (530, 387) and the front window's near (60, 35), so placing the alert
// over the wrong one cannot pass.
TEST(Windows, AnAlertIsCentredOverTheWindowThatOpenedItAndTitledWithTheApplicationsName)
{
    Watchdog watchdog("Alert placement");
    // Off the screen's middle, with another window in front of it: the
    // alert goes with the window it speaks for, not with the one in front.
    auto* caller = new AlertingWindow(BRect(380, 300, 680, 475));
    auto* front = new RecordingWindow(BRect(10, 10, 110, 60), "front");
    caller->Show();
    front->Show();
    front->Sync();
    // Makes the other window Qt's active one, so that an alert placed by the active window would
    // land in the wrong spot.
    OnDisplay([&] { QApplication::setActiveWindow(TheDisplay().FindPeer(front->Token())->Widget()); });
    caller->PostMessage('alrt');
    ASSERT_TRUE(Eventually([&] { return caller->alertToken >= 0; }));
    QRect alert, owner, screen;
    QString title;
    ASSERT_TRUE(Eventually([&] {
        // Set anew on each attempt: the early return below has to count as not shown.
        bool shown = false;
        OnDisplay([&] {
            auto* peer = TheDisplay().FindPeer(caller->alertToken);
            if (peer == nullptr || !peer->Widget()->isVisible())
                return;
            shown = true;
            alert = peer->Widget()->geometry();
            title = peer->Widget()->windowTitle();
            owner = TheDisplay().FindPeer(caller->Token())->Widget()->geometry();
            screen = peer->Widget()->screen()->availableGeometry();
        });
        return shown;
    }));
    // One pixel of difference is allowed, because whole-number centres cannot match exactly when
    // one size is odd and the other even.
    EXPECT_LE(std::abs(alert.center().x() - owner.center().x()), 1) << "alert " << alert.x() << "," << alert.y();
    EXPECT_LE(std::abs(alert.center().y() - owner.center().y()), 1) << "alert " << alert.x() << "," << alert.y();
    // Guards the test's premise: if the alert were at the screen's centre, the two checks above
    // could not tell the owner's centre from it.
    EXPECT_NE(alert.center(), screen.center());
    // Not the empty title it was given, which the window system would
    // replace with the program's file name.
    EXPECT_EQ(title, kit::qt::ApplicationDisplayName());
    // Without this, an empty application name would match an empty title and the comparison would
    // prove nothing.
    EXPECT_FALSE(title.isEmpty());

    OnDisplay([&] {
        TheDisplay().FindPeer(caller->alertToken)->Widget()->findChild<QPushButton*>("Ok")->click();
    });
    ASSERT_TRUE(caller->WaitFor(1));
    CloseWindow(caller);
    CloseWindow(front);
}

namespace {

// An alert answered through an invoker, to the window that records it; its
// peer on the display once it is on screen.
struct AnsweredAlert {
    // Sets up the window that takes the answer, puts the alert up and waits for it to be visible,
    // so a test can go straight to its peer. Giving Go() an invoker makes it return at once, with
    // the answer coming later as an 'answ' message.
    explicit AnsweredAlert(const std::string& text)
        : window(new RecordingWindow(BRect(20, 20, 220, 120), "answers"))
        , alert(new BAlert("", text.c_str(), "Cancel", "Ok", nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT))
    {
        // The token and the messenger are taken before Go(), while the alert is certain to exist;
        // once answered it goes by itself.
        token = alert->Token();
        toAlert = BMessenger(alert);
        window->Show();
        alert->Go(new BInvoker(new BMessage('answ'), window));
        Eventually([&] {
            bool shown = false;
            OnDisplay([&] {
                auto* peer = TheDisplay().FindPeer(token);
                shown = peer && peer->Widget()->isVisible();
            });
            return shown;
        });
    }
    ~AnsweredAlert()
    {
        // An alert a failed test left unanswered goes, so the display can
        // shut down; one that was answered is gone already.
        toAlert.SendMessage(B_QUIT_REQUESTED);
        // Closed after the alert has been told to quit, since the alert's invoker is aimed at this
        // window.
        CloseWindow(window);
    }

    RecordingWindow* window;
    // Good until the alert is answered, as it then removes itself; use the token or the messenger
    // afterwards.
    BAlert* alert;
    kit::PeerId token;
    BMessenger toAlert;
};

}

// Reads one window's frame in three states: running freely, held in an alert with its lock taken,
// and gone. The first two must give the current frame, the last an error with the caller's
// rectangle untouched.
TEST(Windows, AWindowsFrameIsReadThroughItsMessengerWhileItWaitsInAnAlertAndAfterItHasGone)
{
    Watchdog watchdog("FrameOf");
    auto* window = new AlertingWindow;
    BMessenger messenger(window);
    window->Show();
    // The window is made 200 wide and 100 high, so moving it to (140, 90) gives a right edge of
    // 340 and a bottom of 190.
    window->MoveTo(140, 90);
    BRect frame;
    ASSERT_EQ(BWindow::FrameOf(messenger, &frame), B_OK);
    EXPECT_EQ(frame, BRect(140, 90, 340, 190));

    // Its thread holds its lock while it waits in Go(): a lock would wait
    // as long, the frame does not.
    window->PostMessage('alrt');
    ASSERT_TRUE(Eventually([&] { return window->alertToken >= 0; }));
    // The timeout is in microseconds, so this gives up after a tenth of a second. It confirms that
    // the lock really is held, without which the next read would show nothing special.
    EXPECT_EQ(window->LockWithTimeout(100000), B_TIMED_OUT);
    // Cleared so that the earlier result cannot stand in for a fresh one.
    frame = BRect();
    EXPECT_EQ(BWindow::FrameOf(messenger, &frame), B_OK);
    EXPECT_EQ(frame, BRect(140, 90, 340, 190));
    OnDisplay([&] {
        TheDisplay().FindPeer(window->alertToken)->Widget()->findChild<QPushButton*>("Ok")->click();
    });
    // The window records 'alrt' after Go() returns, so from here on its thread is free to handle
    // the close.
    ASSERT_TRUE(window->WaitFor(1));

    // Gone: the frame read is left as it was.
    window->AllowQuit(true);
    CloseWindow(window);
    // Four distinct values, so that a write to a single edge would be noticed.
    frame = BRect(1, 2, 3, 4);
    EXPECT_EQ(BWindow::FrameOf(messenger, &frame), B_BAD_PORT_ID);
    EXPECT_EQ(frame, BRect(1, 2, 3, 4));
    // A looper that is no window has no frame.
    BLooper looper("no window");
    // This looper is running code with a valid messenger, yet the answer is the same error as for
    // a window that has gone or for an empty messenger.
    EXPECT_EQ(BWindow::FrameOf(BMessenger(&looper), &frame), B_BAD_PORT_ID);
    EXPECT_EQ(BWindow::FrameOf(BMessenger(), &frame), B_BAD_PORT_ID);
}

// Tries texts that overflow in different ways, then one that fits. For each, the whole alert must
// lie within the screen's usable area with both buttons inside it.
TEST(Windows, AnAlertTooLargeForTheScreenScrollsItsTextAndKeepsItsButtonsOnScreen)
{
    Watchdog watchdog("LargeAlert");
    std::string lines;
    for (int line = 1; line <= 400; ++line)
        lines += "Parse Error: line " + std::to_string(line) + "\n";
    // 400 lines are too tall, 3000 letters without a space give no place to break between words,
    // and the short text checks that the limits do no harm to an ordinary alert.
    const std::vector<std::string> texts = { lines, std::string(3000, 'w'), "Short." };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        AnsweredAlert shown(text);
        OnDisplay([&] {
            QWidget* alert = TheDisplay().FindPeer(shown.token)->Widget();
            QRect screen = QApplication::primaryScreen()->availableGeometry();
            EXPECT_TRUE(screen.contains(alert->geometry())) << alert->geometry().height();
            // All of the text is there to scroll to, and so are the buttons.
            auto* label = alert->findChild<QLabel*>("alert text");
            EXPECT_EQ(label->text().toStdString(), text);
            for (const char* name : { "Cancel", "Ok" }) {
                auto* button = alert->findChild<QPushButton*>(name);
                // A button's own position is relative to its parent widget, which need not be the
                // alert, so its corner is mapped into the alert's coordinates before the two are
                // compared.
                QRect inAlert(button->mapTo(alert, QPoint(0, 0)), button->size());
                EXPECT_TRUE(alert->rect().contains(inAlert)) << name;
            }
            // Clicked after the checks in the same lambda, as the answer lets the alert and its
            // widgets go.
            alert->findChild<QPushButton*>("Ok")->click();
        });
        ASSERT_TRUE(shown.window->WaitFor(1));
        // The buttons are "Cancel" and "Ok", numbered 0 and 1, so "Ok" reports 1.
        EXPECT_EQ(shown.window->Messages().front().message.FindInt32("which"), 1);
    }
    // A text that fits takes no more room than it needs, and shows whole,
    // without scroll bars.
    AnsweredAlert shown(
        "POV-Ray returned an error with the following message :\n\n"
        "File: /tmp/scenecaster-test-ZH7vKu/home/scenes/broken.pov  Line: 2\nFile Context (5 lines):\n"
        "camera { location <0, 0, -3> look_at 0 }\nsphere { 0, 1 pigment { color rgb 1 }\n\n"
        "Parse Error: No matching } in 'sphere', End of File found instead");
    OnDisplay([&] {
        QWidget* alert = TheDisplay().FindPeer(shown.token)->Widget();
        EXPECT_LT(alert->height(), 400);
        auto* label = alert->findChild<QLabel*>("alert text");
        // heightForWidth() is the height the wrapped text needs at the label's present width; a
        // label at least that tall cuts nothing off.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // Scroll bars may exist as hidden children, so their visibility is what counts, not their
        // presence.
        for (auto* bar : alert->findChildren<QScrollBar*>())
            EXPECT_FALSE(bar->isVisible());
        alert->findChild<QPushButton*>("Ok")->click();
    });
    ASSERT_TRUE(shown.window->WaitFor(1));
}

// Sends the key to the text label and not to a button, so the label must let Enter through to the
// alert even though it can hold the focus for selecting text.
TEST(Windows, EnterPressesTheAlertsLastButtonAlsoWhenItsTextHasTheFocus)
{
    Watchdog watchdog("AlertEnter");
    AnsweredAlert shown("Select me, then press Enter.");
    OnDisplay([&] {
        // As after the user has clicked into the text to select it.
        auto* label = TheDisplay().FindPeer(shown.token)->Widget()->findChild<QLabel*>("alert text");
        label->setFocus(Qt::MouseFocusReason);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(label, &enter);
    });
    ASSERT_TRUE(shown.window->WaitFor(1));
    EXPECT_EQ(shown.window->Messages().front().message.FindInt32("which"), 1);
}

// Runs five ways of dismissing a three-button alert against one window and compares the button
// index reported for each. Escape and the close button have to agree, with and without a button
// that claims Escape.
TEST(Windows, EscapeAndTheCloseButtonAnswerWithTheEscapeButtonElseTheLastAndEnterWithTheLast)
{
    Watchdog watchdog("AlertEscape");
    auto* window = new RecordingWindow(BRect(20, 20, 220, 120), "answers");
    window->Show();
    // One way to answer: what to do to the alert's widget on the display's thread, and the index
    // it should report.
    struct Case {
        const char* what;
        bool escapeButton;
        std::function<void(QWidget*)> act;
        int32 answer;
    };
    // Builds an action that sends one key to "Keep", the button at index 2. With Escape claimed by
    // "Cancel" the answer must be 0 although the key went to another button.
    auto key = [](Qt::Key which) {
        return [which](QWidget* alert) {
            QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier);
            QApplication::sendEvent(alert->findChild<QPushButton*>("Keep"), &press);
        };
    };
    auto close = [](QWidget* alert) { alert->close(); };
    const Case cases[] = {
        { "Escape", true, key(Qt::Key_Escape), 0 },
        { "the close button", true, close, 0 },
        { "Enter", true, key(Qt::Key_Return), 2 },
        // Without a button of its own Escape is the last, the one that
        // dismisses ("Ok" where it is the only one).
        { "Escape, without an Escape button", false, key(Qt::Key_Escape), 2 },
        { "the close button, without an Escape button", false, close, 2 },
    };
    // One window collects the answers of all the cases, so the number to wait for grows by one
    // each time: the first case waits for 1 message, the fifth for 5.
    size_t answers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* alert = new BAlert("", "Stop it?", "Cancel", "Stop", "Keep", B_WIDTH_AS_USUAL, B_WARNING_ALERT);
        if (c.escapeButton)
            alert->SetShortcut(0, B_ESCAPE);
        // A button without a shortcut reports 0, which is also how the cases without an Escape
        // button are confirmed.
        EXPECT_EQ(alert->Shortcut(0), c.escapeButton ? B_ESCAPE : 0);
        EXPECT_EQ(alert->Shortcut(2), 0);
        // Read before Go(), after which the alert may be answered and gone.
        kit::PeerId token = alert->Token();
        alert->Go(new BInvoker(new BMessage('answ'), window));
        ASSERT_TRUE(Eventually([&] {
            bool shown = false;
            OnDisplay([&] {
                auto* peer = TheDisplay().FindPeer(token);
                shown = peer && peer->Widget()->isVisible();
            });
            return shown;
        }));
        OnDisplay([&] { c.act(TheDisplay().FindPeer(token)->Widget()); });
        ASSERT_TRUE(window->WaitFor(++answers));
        // The newest message belongs to this case; the earlier ones stay in the list.
        EXPECT_EQ(window->Messages().back().message.FindInt32("which"), c.answer);
    }
    window->AllowQuit(true);
    CloseWindow(window);
}

TEST(Windows, ABitmapDecodesFromPictureData)
{
    // A 2 x 1 PNG: one black pixel, one white.
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 255, 255));
    QByteArray png = PngOf(image);
    ASSERT_FALSE(png.isEmpty());

    // The decoder takes a plain pointer and a length, so the bytes must outlive the call; here the
    // QByteArray holds them.
    auto decoded = kit::Display().DecodeImage(png.constData(), static_cast<size_t>(png.size()));
    ASSERT_NE(decoded, nullptr);
    BBitmap bitmap(decoded);
    // Bounds name the last pixel: two pixels across end at 1, and a single row ends at 0.
    EXPECT_EQ(bitmap.Bounds(), BRect(0, 0, 1, 0));
    const auto* bits = static_cast<const uint8*>(bitmap.Bits());
    // Each pixel takes four bytes, so byte 0 opens the black pixel, byte 4 the white one, and byte
    // 7 is the white pixel's fourth.
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[4], 255);
    EXPECT_EQ(bits[7], 255);  // alpha
    // 13 is the length of the text without its closing zero. Data that is no picture gives a null
    // result, which callers have to check.
    EXPECT_EQ(kit::Display().DecodeImage("not a picture", 13), nullptr);
}

// Walks the kit's screens from the main one and compares their number and the first frame with
// what Qt reports.
TEST(Windows, TheScreensAreTheDisplaysMainOneFirst)
{
    Watchdog watchdog("Screens");
    QRect primary;
    int count = 0;
    OnDisplay([&] {
        primary = QGuiApplication::primaryScreen()->geometry();
        count = static_cast<int>(QGuiApplication::screens().size());
    });
    BScreen screen;
    ASSERT_TRUE(screen.IsValid());
    EXPECT_EQ(screen.ID().id, B_MAIN_SCREEN_ID.id);
    // The last pixels are the frame's right and bottom edges.
    EXPECT_EQ(screen.Frame(), BRect(primary.x(), primary.y(), primary.x() + primary.width() - 1,
                                  primary.y() + primary.height() - 1));
    // Starts at 1 for the main screen, which is already selected. With a single screen the first
    // SetToNext() fails and the count stays 1.
    int seen = 1;
    while (screen.SetToNext() == B_OK)
        ++seen;
    EXPECT_EQ(seen, count);
    // Stepping past the last screen leaves the object invalid instead of staying on that screen,
    // and its frame becomes invalid too.
    EXPECT_FALSE(screen.IsValid());
    EXPECT_FALSE(screen.Frame().IsValid());
    // The number of screens is itself one past the last usable id.
    EXPECT_FALSE(BScreen(screen_id { count }).IsValid());
}

TEST(Windows, EachBeepIsSoundedOnTheDisplayInTurn)
{
    Watchdog watchdog("Beep");
    // The count is compared with its earlier value, since other tests in the same process may have
    // beeped already.
    int32 before = TheDisplay().BeepsSounded();
    EXPECT_EQ(beep(), B_OK);
    EXPECT_EQ(beep(), B_OK);
    // beep() returns before the sound is made, so the display has to catch up before its count is
    // read. Two calls in a row must count as two, not merge.
    TheDisplay().Sync();
    EXPECT_EQ(TheDisplay().BeepsSounded(), before + 2);
}

// Uses Qt's pixmap cache, shuts the display down, and uses the cache again on the restarted
// display, watching the error output for Qt's complaints about threads.
TEST(Windows, TheDisplayComesBackAfterAShutdownAsQtsMainThread)
{
    Watchdog watchdog("Restart");
    // Qt's pixmap cache is made once for the process, with a timer on the
    // thread that first used it.
    auto usePixmapCache = [] {
        OnDisplay([] {
            QPixmap pixmap(4, 4);
            pixmap.fill(Qt::red);
            QPixmapCache::insert(QString("restart probe"), pixmap);
        });
    };
    // This first use has to come before the shutdown: it ties the cache to the display's first
    // run, which is what a restart could upset.
    usePixmapCache();
    kit::Display().Shutdown();

    // The window starts the display again inside the capture, so that warnings from the start
    // itself are caught too.
    auto output = testing_support::Captured([&] {
        auto* window = new RecordingWindow(BRect(10, 10, 110, 60), "again");
        window->Sync();
        usePixmapCache();
        CloseWindow(window);
    });
    // Qt warns of an application made off its main thread, and of timers
    // that belong to a thread that is gone.
    EXPECT_EQ(output.err.find("main() thread"), std::string::npos) << output.err;
    EXPECT_EQ(output.err.find("Timers"), std::string::npos) << output.err;
}

TEST(Windows, TheDisplayShutsDownAlsoWithAWindowStillOnScreen)
{
    Watchdog watchdog("ShutdownWithAWindow");
    // As when a window's last requests are still on their way: its peer
    // would refuse Qt's own request to close it.
    auto* window = new RecordingWindow(BRect(10, 10, 110, 60), "left on screen");
    window->Show();
    window->Sync();
    // The window's widget is still visible here, and Shutdown() has to return all the same.
    kit::Display().Shutdown();
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    // Its last request starts the display again.
    CloseWindow(window);
    // Stops the display that the close brought back, so none is left running for the next test.
    kit::Display().Shutdown();
}

// Three threads keep asking while the display is started by a window and then shut down. None of
// them is the display's thread, so a single yes is an error.
TEST(Windows, AnyThreadMayAskWhetherItIsOnTheDisplayWhileTheDisplayStartsAndStops)
{
    Watchdog watchdog("OnDisplayThread");
    // Begins with the display stopped, so that its start happens while the threads are asking.
    kit::Display().Shutdown();
    std::atomic<bool> stop { false };
    std::atomic<int> wronglyOn { 0 };
    std::vector<std::thread> askers;
    for (int i = 0; i < 3; ++i) {
        askers.emplace_back([&] {
            while (!stop)
                wronglyOn += TheDisplay().OnDisplayThread() ? 1 : 0;
        });
    }
    auto* window = new RecordingWindow(BRect(10, 10, 110, 60), "asked");
    window->Sync();
    bool onDisplay = false;
    // The counterpart to the askers: asked from the display's own thread the answer must be yes,
    // or a function that returned false throughout would pass.
    OnDisplay([&] { onDisplay = TheDisplay().OnDisplayThread(); });
    CloseWindow(window);
    kit::Display().Shutdown();
    // Set after the shutdown, so the questions span both the start and the stop.
    stop = true;
    for (std::thread& asker : askers)
        asker.join();
    EXPECT_TRUE(onDisplay);
    EXPECT_EQ(wronglyOn.load(), 0);
}

TEST(Windows, EveryApplicationShutsTheDisplayDownAtItsEnd)
{
    Watchdog watchdog("ApplicationsInTurn");
    // The second round shows that a display ended by one application can be started again by the
    // next.
    for (int round = 0; round < 2; ++round) {
        {
            BApplication application("application/x-vnd.kit-test");
            auto* window = new RecordingWindow(BRect(10, 10, 110, 60), "in turn");
            window->Show();
            window->Sync();
            EXPECT_NE(QCoreApplication::instance(), nullptr);
            // The window is closed before the scope ends, as the application's destructor then
            // takes the display down.
            CloseWindow(window);
        }
        // Qt's application goes with the program's, every time.
        EXPECT_EQ(QCoreApplication::instance(), nullptr) << "round " << round;
    }
}
