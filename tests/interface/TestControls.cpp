/*
 * Works buttons, text controls and picture buttons from both sides: the test changes and reads the
 * kit's views before the window is shown or under a WindowLock, and clicks and types on their Qt
 * peers inside OnDisplay. A RecordingWindow is shown and synced before a peer is looked up by its
 * view's token. What the controls send gathers in that window, so the number given to WaitFor is
 * the total since the window was made, and an index into Messages() is the order of arrival. What
 * a control holds is read only after the message that follows the change has come.
 */
#include "kit/interface/Button.h"
#include "kit/interface/PictureButton.h"
#include "kit/interface/Picture.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"

#include "InterfaceTesting.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>

using namespace interface_testing;
using testing_support::Watchdog;

TEST(Controls, AButtonSendsACopyOfItsMessageToItsWindowByDefault)
{
    Watchdog watchdog("ButtonDefaultTarget");
    auto* window = new RecordingWindow(BRect(100, 100, 300, 200), "buttons");
    // The button takes the message over, but the test keeps the pointer to change the message
    // between two sendings.
    auto* message = new BMessage('push');
    message->AddInt32("sequence", 1);
    auto* button = new BButton(BRect(10, 10, 100, 35), "push button", "Push", message);
    window->AddChild(button);
    window->Show();

    {
        WindowLock lock(window);
        // A test reaches controls as the platform allows: by name.
        auto* found = dynamic_cast<BButton*>(window->FindView("push button"));
        ASSERT_EQ(found, button);
        BLooper* looper = nullptr;
        // Nobody set a target. Being added to the window is enough to make it both the handler and
        // the looper.
        EXPECT_EQ(found->Target(&looper), window);
        EXPECT_EQ(looper, window);
        ASSERT_EQ(found->Invoke(), B_OK);
        // Changed after the first sending and before the click. The first message must still say 1
        // and the second 2, which holds only if each sending copies the message as it is at that
        // moment.
        message->ReplaceInt32("sequence", 2);
    }
    window->Sync();
    OnDisplay([&] { PeerOf<kit::qt::ButtonPeer>(button->Token())->click(); });
    ASSERT_TRUE(window->WaitFor(2));
    std::vector<Received> received = window->Messages();
    EXPECT_EQ(received[0].message.FindInt32("sequence"), 1);
    EXPECT_EQ(received[1].message.FindInt32("sequence"), 2);
    // The click happened on the display's thread, yet the message is handled on the window's own.
    EXPECT_EQ(received[1].thread, window->Thread());
    CloseWindow(window);
}

TEST(Controls, TypingReachesTheWindowBeforeTheClickThatFollowsIt)
{
    Watchdog watchdog("TypingBeforeClick");
    auto* window = new RecordingWindow(BRect(100, 100, 250, 235), "Custom size", B_MODAL_WINDOW, B_NOT_RESIZABLE);
    auto* width = new BTextControl(BRect(5, 25, 105, 45), "width ctrl", "Width:", nullptr, nullptr);
    width->SetDivider(50);
    width->SetAlignment(B_ALIGN_RIGHT, B_ALIGN_CENTER);
    auto* set = new BButton(BRect(7, 88, 66.5, 113), "ok button", "Set", new BMessage('set '));
    window->AddChild(width);
    window->AddChild(set);
    set->MakeDefault(true);
    window->Show();
    window->Sync();

    // Keystrokes and the click, as the user makes them, all at once on the
    // display: the handler of the click must see every keystroke.
    for (int round = 0; round < 20; ++round) {
        // Runs from "640" to "659", a new text each round, so one left over from the round before
        // cannot pass.
        std::string typed = std::to_string(640 + round);
        OnDisplay([&] {
            QLineEdit* editor = PeerOf<kit::qt::TextControlPeer>(width->Token())->Editor();
            // The edit signal is raised by hand after each change, so in the first round the
            // control is told of the empty text, then of 6, 64 and 640.
            editor->clear();
            Q_EMIT editor->textEdited(QString());
            for (char digit : typed) {
                editor->insert(QString(QChar(digit)));
                Q_EMIT editor->textEdited(editor->text());
            }
            // In the same call as the typing, so the test does not wait for the window between the
            // last digit and the click.
            PeerOf<kit::qt::ButtonPeer>(set->Token())->click();
        });
        ASSERT_TRUE(window->WaitFor(static_cast<size_t>(round + 1)));
        // Taken once the click's message has arrived: by then the control must hold the whole
        // number. The lock goes at the end of the round, before the display is used again.
        WindowLock lock(window);
        EXPECT_STREQ(width->Text(), typed.c_str());
    }
    CloseWindow(window);
}

TEST(Controls, EnterPressesTheDefaultButtonUnlessAButtonHasTheFocus)
{
    Watchdog watchdog("EnterPressesDefault");
    auto* window = new RecordingWindow(BRect(100, 100, 300, 200), "enter");
    auto* edit = new BButton(BRect(10, 10, 90, 35), "edit button", "Edit", new BMessage('edit'));
    auto* render = new BButton(BRect(100, 10, 190, 35), "render button", "Render", new BMessage('rend'));
    window->AddChild(edit);
    window->AddChild(render);
    render->MakeDefault(true);
    window->Show();
    window->Sync();
    {
        WindowLock lock(window);
        EXPECT_TRUE(render->IsDefault());
        EXPECT_FALSE(edit->IsDefault());
    }
    // Sends the key to the window's own peer, not to the widget with the focus, so it is the
    // window that has to find the button to press.
    auto pressEnter = [&] {
        OnDisplay([&] {
            QWidget* peer = TheDisplay().FindPeer(window->Token())->Widget();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(peer, &press);
        });
    };
    // The test has not moved the focus yet, so Enter belongs to the default button.
    pressEnter();
    ASSERT_TRUE(window->WaitFor(1));
    EXPECT_EQ(window->Messages()[0].what, static_cast<uint32>('rend'));

    // The user tabs through Render to Edit.
    OnDisplay([&] {
        auto* peer = PeerOf<kit::qt::ButtonPeer>(edit->Token());
        // Qt gives the keyboard focus only to a widget in the active window, so this comes before
        // the calls of setFocus.
        QApplication::setActiveWindow(peer->window());
        // The default button has the focus first and then loses it, so the press that follows must
        // go by where the focus is now.
        PeerOf<kit::qt::ButtonPeer>(render->Token())->setFocus(Qt::TabFocusReason);
        peer->setFocus(Qt::TabFocusReason);
    });
    pressEnter();
    ASSERT_TRUE(window->WaitFor(2));
    EXPECT_EQ(window->Messages()[1].what, static_cast<uint32>('edit'));
    CloseWindow(window);
}

TEST(Controls, ATwoStatePictureButtonFlipsAndSends)
{
    Watchdog watchdog("PictureButton");
    auto* window = new RecordingWindow(BRect(100, 100, 300, 200), "pictures");
    auto* back = new BView(window->Bounds(), "back view", B_FOLLOW_ALL_SIDES, 0);
    window->AddChild(back);
    BPicture more;
    BPicture less;
    back->BeginPicture(&more);
    back->SetHighColor(234, 234, 234);
    back->DrawString("Less...", BPoint(0, 20));
    back->SetHighColor(160, 48, 48);
    back->DrawString("More...", BPoint(0, 20));
    back->EndPicture();
    back->BeginPicture(&less);
    back->SetHighColor(160, 48, 48);
    back->DrawString("Less...", BPoint(0, 20));
    back->EndPicture();
    // Four calls leave two entries: setting a colour records nothing by itself, and each string
    // carries the colour in force when it was drawn.
    ASSERT_EQ(more.Data()->size(), 2u);
    EXPECT_EQ(more.Data()->at(1).text, "More...");
    EXPECT_EQ(more.Data()->at(1).color, make_color(160, 48, 48));

    // The picture for the off state comes first, then the one for the on state. The two-state
    // behavior makes the value stay after a click.
    auto* button = new BPictureButton(BRect(10, 10, 50, 35), "more button", &more, &less, new BMessage('more'),
        B_TWO_STATE_BUTTON);
    back->AddChild(button);
    window->Show();
    window->Sync();
    // The value goes from 0 to 1 with this click and back to 0 with the next, and both clicks send
    // the message.
    OnDisplay([&] { PeerOf<kit::qt::PictureButtonPeer>(button->Token())->click(); });
    ASSERT_TRUE(window->WaitFor(1));
    {
        // The value belongs to the window's side, so it is read under the lock, after the message
        // has shown that the click got there.
        WindowLock lock(window);
        EXPECT_EQ(button->Value(), 1);
    }
    OnDisplay([&] { PeerOf<kit::qt::PictureButtonPeer>(button->Token())->click(); });
    ASSERT_TRUE(window->WaitFor(2));
    {
        WindowLock lock(window);
        EXPECT_EQ(button->Value(), 0);
    }
    CloseWindow(window);
}

TEST(Controls, EscapeClicksTheWindowsEscapeButtonWhereverTheFocusIsAndNothingWithoutOne)
{
    Watchdog watchdog("EscapeButton");
    auto* window = new RecordingWindow(BRect(100, 100, 250, 235), "Custom size", B_MODAL_WINDOW, B_NOT_RESIZABLE);
    auto* width = new BTextControl(BRect(5, 25, 105, 45), "width ctrl", "Width:", nullptr, nullptr);
    auto* set = new BButton(BRect(7, 88, 66.5, 113), "ok button", "Set", new BMessage('set '));
    auto* cancel = new BButton(BRect(71.5, 88, 131, 113), "cancel button", "Cancel", new BMessage('canc'));
    window->AddChild(width);
    window->AddChild(set);
    window->AddChild(cancel);
    // With a default button in the window, an Escape treated like Enter would send 'set ' instead
    // of 'canc'.
    set->MakeDefault(true);
    window->Show();
    window->Sync();
    // The key goes where the user's keyboard focus is, and on up to the
    // window from whatever does not take it.
    auto pressEscape = [&](BView* focused) {
        OnDisplay([&] {
            QWidget* target = TheDisplay().FindPeer(focused->Token())->Widget();
            // The peer of a text control wraps the line editor that takes the keys, so the focus
            // and the key go to the editor.
            if (auto* control = dynamic_cast<kit::qt::TextControlPeer*>(target))
                target = control->Editor();
            QApplication::setActiveWindow(target->window());
            target->setFocus(Qt::TabFocusReason);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
        });
    };

    // Without an Escape button the key does nothing: the next message the
    // window gets is the one of the click that follows.
    pressEscape(width);
    OnDisplay([&] { PeerOf<kit::qt::ButtonPeer>(set->Token())->click(); });
    ASSERT_TRUE(window->WaitFor(1));
    EXPECT_EQ(window->Messages()[0].what, static_cast<uint32>('set '));

    {
        WindowLock lock(window);
        // Given after the window is shown, under its lock; the next Escape must already find it.
        window->SetEscapeButton(cancel);
        EXPECT_EQ(window->EscapeButton(), cancel);
    }
    pressEscape(width);
    ASSERT_TRUE(window->WaitFor(2));
    EXPECT_EQ(window->Messages()[1].what, static_cast<uint32>('canc'));
    // The focus is now on a button that is also the default one, and Escape must still click
    // Cancel.
    pressEscape(set);
    ASSERT_TRUE(window->WaitFor(3));
    EXPECT_EQ(window->Messages()[2].what, static_cast<uint32>('canc'));
    EXPECT_EQ(window->Messages()[2].thread, window->Thread());
    CloseWindow(window);
}
