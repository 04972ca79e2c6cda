// Closing the window and coming back: the frame and what the user chose are
// saved in the settings file and the next start builds the window from them.
// Also the two messages that change nothing the user keeps: the wheel and
// the hidden More button's.
#include "UiTesting.h"

#include "base/Messages.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/interface/Menu.h"
#include "settings/RDPrefs.h"

#include "CapturedOutput.h"

#include <QApplication>
#include <QWheelEvent>

using namespace ui_testing;
using testing_support::Captured;

namespace {

class Closing : public MainWindowTest { };

}

TEST_F(Closing, TheFrameIsSavedOnCloseAndTheNextStartComesBackWithIt)
{
    Start();
    std::string scene = Scene("scenes/glass.pov");
    Captured([&] {
        Open({ scene });
        BMessage size(ZV_NEW_SIZE);
        size.AddInt32("width", 720);
        size.AddInt32("height", 576);
        Window()->PostMessage(&size);
        WaitUntilHandled(Window());
    });
    // The user moves and resizes the window.
    OnDisplay([&] { TheDisplay().FindPeer(Window()->Token())->Widget()->setGeometry(140, 90, 451, 221); });
    ASSERT_TRUE(Eventually([&] { return Window()->Frame() == BRect(140, 90, 590, 310); }));
    program->CloseWindow();
    EXPECT_EQ(NumberSetting("xpos"), 140);
    EXPECT_EQ(NumberSetting("ypos"), 90);
    EXPECT_EQ(NumberSetting("width"), 450);
    EXPECT_EQ(NumberSetting("height"), 220);

    auto output = Captured([&] { Start(); });
    EXPECT_EQ(Window()->Frame(), BRect(140, 90, 590, 310));
    EXPECT_EQ(Title(), "Scenecaster 1.0.1");
    EXPECT_NE(output.out.find("RDWin::RDWin() : GetPovFile[0] = " + scene + "\n"), std::string::npos);
    EXPECT_EQ(Labels(Window(), Menu("file text control")), std::vector<std::string>({ "glass.pov", "-", "Browse..." }));
    EXPECT_STREQ(App().prefs->GetOpenDirectory(), (settings.HomeFolder() + "/scenes").c_str());
    std::vector<std::string> sizes = Labels(Window(), Menu("size control"));
    EXPECT_EQ(sizes[8], "720x576");
}

TEST_F(Closing, QuittingWithoutTheCloseButtonAlsoSavesTheFrame)
{
    GivenSettings({ { "xpos", settings_testing::Int32Bytes(10) }, { "ypos", settings_testing::Int32Bytes(20) } });
    Start();
    Window()->ResizeTo(400, 200);
    // As on SIGTERM: the application asks its windows.
    program->Quit();
    EXPECT_EQ(NumberSetting("xpos"), 10);
    EXPECT_EQ(NumberSetting("ypos"), 20);
    EXPECT_EQ(NumberSetting("width"), 400);
    EXPECT_EQ(NumberSetting("height"), 200);
}

TEST_F(Closing, AWheelTurnWritesOneLineAndChangesNothing)
{
    Start();
    auto output = Captured([&] {
        OnDisplay([&] {
            QWheelEvent wheel(QPointF(20, 20), QPointF(70, 70), QPoint(), QPoint(0, -240), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(TheDisplay().FindPeer(Window()->Token())->Widget(), &wheel);
        });
        WaitUntilHandled(Window());
        Window()->PostMessage(B_MOUSE_WHEEL_CHANGED);
        WaitUntilHandled(Window());
    });
    EXPECT_EQ(output.out, "Wheel moved : 2.000000\nWheel moved : 0.000000\n");
    EXPECT_EQ(Title(), "Scenecaster 1.0.1");
    EXPECT_EQ(Window()->Frame(), BRect(50, 50, 350, 225));
}

TEST_F(Closing, TheMoreMessageTogglesTwoHundredPixelsOfHeight)
{
    Start();
    Window()->PostMessage(ZV_MORE);
    WaitUntilHandled(Window());
    EXPECT_EQ(Window()->Bounds(), BRect(0, 0, 300, 375));
    Window()->PostMessage(ZV_MORE);
    WaitUntilHandled(Window());
    EXPECT_EQ(Window()->Bounds(), BRect(0, 0, 300, 175));
    // The change is relative to the height of the moment, within the
    // window's limits; while the panel is open they keep the height it
    // needs, so that it never opens, nor stays, cut off.
    auto more = [&](float height) {
        Window()->PostMessage(ZV_MORE);
        WaitUntilHandled(Window());
        EXPECT_EQ(Window()->Bounds(), BRect(0, 0, 300, height));
    };
    Window()->ResizeTo(300, 400);
    more(600);
    Window()->ResizeTo(300, 150);
    EXPECT_EQ(Window()->Bounds(), BRect(0, 0, 300, 375));
    more(175);
    Window()->ResizeTo(300, 120);
    more(375);
    more(175);
}
