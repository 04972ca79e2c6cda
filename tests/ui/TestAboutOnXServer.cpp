// The about window on a real X server with a real window manager: the user
// asks for it with F1 and with the window menu of a right click, it opens
// where the application puts it, and Enter and Close put it away.
#include "app/Raydock.h"
#include "ui/RDAboutWin.h"

#include "AboutTesting.h"
#include "InterfaceTesting.h"
#include "StandIn.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QWindow>
#include <QWidget>

#include <cmath>
#include <cstdlib>

using namespace about_testing;
using testing_support::WaitUntil;
using testing_support::XvfbServer;

namespace {

using AboutOnXServer = AboutFixture;

// Where the X server has the window, as the window manager placed it.
BPoint OnScreen(const XvfbServer& server, const std::string& id)
{
    std::string info = server.Run("xwininfo -id " + id);
    auto value = [&](const std::string& label) {
        size_t at = info.find(label);
        return at == std::string::npos ? -1.0f : std::stof(info.substr(at + label.size()));
    };
    return { value("Absolute upper-left X:"), value("Absolute upper-left Y:") };
}

// Keys typed go where the X server has its focus, and Qt takes them for
// the window it has seen activated: both must be so before a key is sent.
void Activate(const XvfbServer& server, const std::string& id, BWindow* window)
{
    server.Run("xdotool windowactivate --sync " + id);
    WaitUntil([&] {
        bool active = false;
        interface_testing::OnDisplay([&] { active = QApplication::activeWindow() == WidgetOf(window); });
        return active;
    });
}

std::string Number(float value)
{
    return std::to_string(std::lround(value));
}

}

TEST_F(AboutOnXServer, F1AndTheWindowMenuOpenItOverTheMainWindowAndEnterAndCloseHideIt)
{
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    Raydock application;
    BWindow* main = AttachMainWindow(application);
    RunWhile(application, [&] {
        watchdog.Stage("the main window shown");
        main->Show();
        main->Sync();
        std::string mainId = server.WaitForVisibleWindow("^Scenecaster 1.0.1$");
        ASSERT_FALSE(mainId.empty());
        // The window manager may have placed the main window anew; the
        // kit knows where.
        watchdog.Stage("the main window's place on screen");
        WaitUntil([&] { return OnScreen(server, mainId) == main->Frame().LeftTop(); });

        watchdog.Stage("F1");
        Activate(server, mainId, main);
        server.Run("xdotool key F1");
        BRect frame = main->Frame();
        RDAboutWin* about = ShownAt(application, BPoint(frame.left + 30, frame.top + 80));
        watchdog.Stage("the about window on screen");
        std::string aboutId = server.WaitForVisibleWindow("^About\\.\\.\\.$");
        ASSERT_FALSE(aboutId.empty());
        WaitUntil([&] { return OnScreen(server, aboutId) == BPoint(frame.left + 30, frame.top + 80); });
        std::string shot = testing_support::ArtifactFolder() + "/about-window.png";
        int width = 0, height = 0;
        ASSERT_TRUE(server.Screenshot(shot, aboutId));
        ASSERT_TRUE(testing_support::PngSize(shot, &width, &height));
        EXPECT_EQ(width, 300);
        EXPECT_EQ(height, 184);

        // Close is the default button: Enter presses it.
        watchdog.Stage("Enter");
        Activate(server, aboutId, about);
        server.Run("xdotool key Return");
        WaitUntil([&] { return HiddenOnScreen(about); });

        // The menu of a right click on the main window.
        watchdog.Stage("the main window moved");
        main->MoveTo(frame.left + 40, frame.top + 20);
        WaitUntil([&] { return OnScreen(server, mainId) == main->Frame().LeftTop(); });
        frame = main->Frame();
        watchdog.Stage("the window menu");
        server.Run("xdotool mousemove " + Number(frame.left + 150) + " " + Number(frame.top + 90) + " click 3");
        WaitUntil([&] {
            bool up = false;
            interface_testing::OnDisplay([&] {
                // Up on the screen, and taking the keys.
                auto* menu = WidgetOf(main)->findChild<QMenu*>("window menu");
                up = menu && menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed()
                    && QApplication::activePopupWidget() == menu;
            });
            return up;
        });
        ASSERT_TRUE(server.Screenshot(testing_support::ArtifactFolder() + "/about-window-menu.png"));
        watchdog.Stage("the menu's about item");
        server.Run("xdotool key Down Return");
        EXPECT_EQ(ShownAt(application, BPoint(frame.left + 30, frame.top + 80)), about);

        // A click on Close.
        watchdog.Stage("a click on Close");
        server.Run("xdotool mousemove " + Number(frame.left + 30 + 194) + " " + Number(frame.top + 80 + 160)
            + " click 1");
        WaitUntil([&] { return HiddenOnScreen(about); });
    });
}
