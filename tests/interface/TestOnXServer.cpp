// The interface kit in a real X server with a real window manager: what the
// user sees is where the kit says, and a click there reaches the window.
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/Screen.h"
#include "kit/interface/TextControl.h"

#include "InterfaceTesting.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace interface_testing;
using testing_support::Watchdog;
using testing_support::XvfbServer;

TEST(OnXServer, AClickAtTheButtonsPlaceReachesTheWindow)
{
    // The limit is a generous 60 seconds, since a server has to start and outside tools are run.
    Watchdog watchdog("ClickOnXServer", std::chrono::seconds(60));
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    // Qt reads the platform and the display from the environment when its application starts, so
    // both are set before any window is made. The last argument replaces values already there.
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    // The rectangle spans 300 by 175, but its edges are inclusive, so the window covers 301 by 176
    // pixels.
    auto* window = new RecordingWindow(BRect(200, 150, 500, 325), "xvfb probe");
    auto* back = new BView(window->Bounds(), "back view", B_FOLLOW_ALL_SIDES, 0);
    back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    window->AddChild(back);
    auto* box = new BBox(BRect(6, 6, 294, 139), nullptr, B_FOLLOW_ALL_SIDES);
    back->AddChild(box);
    auto* menu = new BPopUpMenu("Display");
    menu->AddItem(new BMenuItem("Off", new BMessage('off ')));
    menu->AddItem(new BMenuItem("On", new BMessage('on  ')));
    menu->ItemAt(0)->SetMarked(true);
    auto* field = new BMenuField(BRect(5, 5, 255, 25), "display control", "Display:", menu, false);
    field->SetDivider(90);
    field->SetAlignment(B_ALIGN_RIGHT);
    box->AddChild(field);
    auto* text = new BTextControl(BRect(5, 35, 205, 55), "width ctrl", "Width:", "640", nullptr);
    text->SetDivider(90);
    box->AddChild(text);
    auto* button = new BButton(BRect(155, 145, 245, 170), "render button", "Render", new BMessage('rend'),
        B_FOLLOW_H_CENTER | B_FOLLOW_BOTTOM);
    back->AddChild(button);
    window->Show();
    window->Sync();

    // The server's one screen, as the test made it.
    BScreen screen;
    // Inclusive edges again: a screen of 1280 by 1024 pixels ends at 1279 and 1023.
    EXPECT_EQ(screen.Frame(), BRect(0, 0, 1279, 1023));
    // With a single screen there is no next one to move to.
    EXPECT_NE(screen.SetToNext(), B_OK);

    std::string id = server.WaitForVisibleWindow("xvfb probe");
    ASSERT_FALSE(id.empty());
    // The window manager may have placed the window anew; the kit knows.
    ASSERT_TRUE(Eventually([&] {
        // Both sides are asked again on each attempt, since the server's answer and the kit's
        // frame may settle at different moments.
        std::string info = server.Run("xwininfo -id " + id);
        BRect frame = window->Frame();
        // The line break is part of the searched text, so that a left edge of 20 does not match a
        // line that says 200.
        return info.find("Absolute upper-left X:  " + std::to_string(static_cast<int>(frame.left)) + "\n")
            != std::string::npos
            && info.find("Absolute upper-left Y:  " + std::to_string(static_cast<int>(frame.top)) + "\n")
            != std::string::npos;
    }));

    std::string folder = testing_support::ArtifactFolder();
    int width = 0, height = 0;
    // Given the id, the picture holds this window alone, and its size can be checked against the
    // frame. The later shot without an id takes the whole screen.
    ASSERT_TRUE(server.Screenshot(folder + "/interface-window.png", id));
    ASSERT_TRUE(testing_support::PngSize(folder + "/interface-window.png", &width, &height));
    EXPECT_EQ(width, 301);
    EXPECT_EQ(height, 176);
    ASSERT_TRUE(server.Screenshot(folder + "/interface-screen.png"));

    // Read only after the position has settled, because the click is computed from it.
    BRect frame = window->Frame();
    // The button spans 155 to 245 across and 145 to 170 down, so (200, 157) is its middle. Its
    // parent fills the window from the origin, so these are window coordinates too. A window still
    // at (200, 150) is clicked at (400, 307) on the screen.
    int x = static_cast<int>(std::lround(frame.left + 200));
    int y = static_cast<int>(std::lround(frame.top + 157));
    server.Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    ASSERT_TRUE(window->WaitFor(1));
    EXPECT_EQ(window->Messages()[0].what, static_cast<uint32>('rend'));
    // The click comes in through the display, yet the message must be handled on the window's own
    // thread.
    EXPECT_EQ(window->Messages()[0].thread, window->Thread());

    CloseWindow(window);
    // The display is shut down while the server is still running; the server object goes only at
    // the end of this scope, after the window and the display.
    kit::Display().Shutdown();
}
