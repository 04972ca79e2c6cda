// The keyboard as a person uses it in a window: where the focus is and how
// it shows, and what Space, Down, Enter and the arrow keys do to a menu
// field, on Qt's offscreen display.
#include "kit/interface/Button.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"

#include "InterfaceTesting.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

using namespace interface_testing;
using testing_support::Watchdog;

namespace {

// A window as the main window has its controls: a menu field first, then
// two buttons, the second the default one. Both buttons read "Go", so that
// nothing but their state tells their pictures apart.
class KeyboardTest : public testing::Test {
protected:
    KeyboardTest()
    {
        for (int32 level = 0; level < 4; ++level) {
            auto* message = new BMessage('qual');
            message->AddInt32("quality", level);
            menu->AddItem(new BMenuItem(std::to_string(level).c_str(), message));
        }
        menu->ItemAt(2)->SetMarked(true);
        field->SetDivider(90);
        window->AddChild(field);
        window->AddChild(plain);
        window->AddChild(preferred);
        preferred->MakeDefault(true);
        window->Show();
        window->Sync();
        OnDisplay([&] { QApplication::setActiveWindow(TheDisplay().FindPeer(window->Token())->Widget()); });
    }

    ~KeyboardTest() override
    {
        OnDisplay([&] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        window->AllowQuit(true);
        CloseWindow(window);
    }

    QPushButton* Bar() const { return PeerOf<kit::qt::MenuFieldPeer>(field->Token())->Bar(); }
    QMenu* Popup() const { return PeerOf<kit::qt::MenuFieldPeer>(field->Token())->Menu(); }
    QPushButton* ButtonOf(BButton* button) const { return PeerOf<kit::qt::ButtonPeer>(button->Token()); }

    // A key pressed where the focus is, or in the menu that is up; it goes
    // on up to the window when the focused control does not take it.
    static void Press(Qt::Key key)
    {
        QWidget* target = QApplication::activePopupWidget();
        if (target == nullptr)
            target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
        QApplication::sendEvent(target, &release);
    }

    Watchdog watchdog { "keyboard" };
    RecordingWindow* window = new RecordingWindow(BRect(100, 100, 400, 200), "keyboard");
    BPopUpMenu* menu = new BPopUpMenu("Image Quality");
    BMenuField* field = new BMenuField(BRect(5, 5, 255, 25), "quality control", "Image Quality:", menu, false);
    BButton* plain = new BButton(BRect(55, 60, 145, 85), "plain button", "Go", new BMessage('plai'));
    BButton* preferred = new BButton(BRect(155, 60, 245, 85), "preferred button", "Go", new BMessage('pref'));
};

}

TEST_F(KeyboardTest, TheFirstFocusShowsAtOnceAndAFocusedButtonLooksNeitherPlainNorDefault)
{
    QImage barFocused, barPlain, plainFocused, plainAlone, preferredAlone, preferredFocused;
    OnDisplay([&] {
        // The window gave its first control the focus, and it shows before
        // any Tab.
        ASSERT_EQ(QApplication::focusWidget(), Bar());
        barFocused = Bar()->grab().toImage();
        plainAlone = ButtonOf(plain)->grab().toImage();
        preferredAlone = ButtonOf(preferred)->grab().toImage();
        ButtonOf(plain)->setFocus(Qt::TabFocusReason);
        barPlain = Bar()->grab().toImage();
        plainFocused = ButtonOf(plain)->grab().toImage();
        ButtonOf(preferred)->setFocus(Qt::TabFocusReason);
        preferredFocused = ButtonOf(preferred)->grab().toImage();
    });
    ASSERT_FALSE(barFocused.isNull());
    EXPECT_NE(barFocused, barPlain) << "the first focus does not show";
    EXPECT_NE(plainFocused, plainAlone) << "a focused button looks as it does without the focus";
    EXPECT_NE(plainFocused, preferredAlone) << "the focus looks like the default button's ring";
    EXPECT_NE(preferredFocused, preferredAlone) << "the default button does not show the focus";
    EXPECT_NE(plainAlone, preferredAlone) << "the default button looks like any other";
}

TEST_F(KeyboardTest, AMenuFieldOpensOnItsMarkedItemAndTheArrowsGoOnFromThere)
{
    OnDisplay([&] {
        Bar()->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Down);
        ASSERT_TRUE(Popup()->isVisible()) << "Down did not open the menu";
        ASSERT_NE(Popup()->activeAction(), nullptr);
        EXPECT_EQ(Popup()->activeAction()->text(), "2");
        // Up goes to the item above the marked one, not round to the end.
        Press(Qt::Key_Up);
        Press(Qt::Key_Return);
    });
    ASSERT_TRUE(window->WaitFor(1));
    EXPECT_EQ(window->Messages()[0].what, static_cast<uint32>('qual'));
    EXPECT_EQ(window->Messages()[0].message.FindInt32("quality"), 1);
}

TEST_F(KeyboardTest, SpaceDownAndAChosenFocusesEnterOpenAMenuFieldAndOtherwiseEnterPressesTheDefaultButton)
{
    struct Case {
        const char* what;
        Qt::FocusReason focus;
        Qt::Key key;
        bool opens;
    };
    const Case cases[] = {
        { "Space", Qt::OtherFocusReason, Qt::Key_Space, true },
        { "Down", Qt::OtherFocusReason, Qt::Key_Down, true },
        { "Enter after Tab", Qt::TabFocusReason, Qt::Key_Return, true },
        { "Enter after Shift+Tab", Qt::BacktabFocusReason, Qt::Key_Return, true },
        // A focus given otherwise (by the program) is no choice of the
        // user's either, and forgets one made before.
        { "Enter after the program's focus", Qt::OtherFocusReason, Qt::Key_Return, false },
    };
    // The focus a window gives its first control as it opens is no choice
    // of the user's: Enter there is the default button's, as in a window
    // where no control has the focus.
    bool opened = false;
    OnDisplay([&] {
        ASSERT_EQ(QApplication::focusWidget(), Bar());
        Press(Qt::Key_Return);
        opened = Popup()->isVisible();
    });
    EXPECT_FALSE(opened);
    size_t presses = 1;
    ASSERT_TRUE(window->WaitFor(presses));
    EXPECT_EQ(window->Messages().back().what, static_cast<uint32>('pref'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnDisplay([&] {
            QApplication::setActiveWindow(Bar()->window());
            Bar()->clearFocus();
            Bar()->setFocus(c.focus);
            Press(c.key);
            opened = Popup()->isVisible();
            Popup()->hide();
        });
        EXPECT_EQ(opened, c.opens);
        if (!c.opens) {
            ASSERT_TRUE(window->WaitFor(++presses));
            EXPECT_EQ(window->Messages().back().what, static_cast<uint32>('pref'));
        }
    }
    window->Sync();
    EXPECT_EQ(window->Messages().size(), presses);
}
