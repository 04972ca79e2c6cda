/*
 * Checks that views keep their places when a window changes size, whether the program or the user
 * asks for it. LayoutWindow builds the same tree for both tests. Frames are read from the kit
 * under the window's lock, while Geometry reads the matching widgets on the display thread after a
 * Sync. The two differ by one in size, because a kit rectangle includes both of its edges and a Qt
 * one counts pixels.
 */
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/PopUpMenu.h"

#include "InterfaceTesting.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

using namespace interface_testing;
using testing_support::Watchdog;

namespace {

// The main window's geometry, built the way the program builds it: a
// background view, a box leaving a 30-pixel strip, a field in the box and
// two buttons b = W / 3 - 10 wide about the centre line.
struct LayoutWindow {
    LayoutWindow()
    {
        window = new RecordingWindow(BRect(50, 50, 350, 225), "layout");
        BRect bounds = window->Bounds();
        back = new BView(bounds, "back view", B_FOLLOW_ALL_SIDES, 0);
        window->AddChild(back);
        BRect boxFrame = bounds;
        // From bounds of 300 by 175 the bottom becomes 145, and the inset of 6 gives (6, 6, 294,
        // 139).
        boxFrame.bottom -= 30;
        boxFrame.InsetBy(6, 6);
        box = new BBox(boxFrame, nullptr, B_FOLLOW_ALL_SIDES);
        back->AddChild(box);
        field = new BMenuField(BRect(5, 5, 255, 25), "file text control", "POV-Ray File:",
            new BPopUpMenu("Choose File to Render"), false, B_FOLLOW_LEFT | B_FOLLOW_TOP);
        box->AddChild(field);
        // 300 / 3 - 10 = 90. The right button starts at 150 + 5 = 155 and the left one at 150 - 90
        // - 5 = 55, which leaves 10 between them. Both have their top at 175 - 30 = 145.
        float b = bounds.Width() / 3 - 10;
        BRect buttonFrame(0, 0, b, 25);
        buttonFrame.OffsetTo(bounds.Width() * 0.5f + 5, bounds.Height() - 30);
        render = new BButton(buttonFrame, "render button", "Render", new BMessage('rend'),
            B_FOLLOW_H_CENTER | B_FOLLOW_BOTTOM);
        back->AddChild(render);
        buttonFrame.OffsetTo(bounds.Width() * 0.5f - b - 5, bounds.Height() - 30);
        edit = new BButton(buttonFrame, "edit button", "Edit", new BMessage('edit'),
            B_FOLLOW_H_CENTER | B_FOLLOW_BOTTOM);
        back->AddChild(edit);
        // The order is least and greatest width, then least and greatest height.
        window->SetSizeLimits(300, 10000, 100, 10000);
    }

    RecordingWindow* window;
    BView* back;
    BBox* box;
    BMenuField* field;
    BButton* render;
    BButton* edit;
};

QRect Geometry(BView* view)
{
    QRect geometry;
    OnDisplay([&] { geometry = TheDisplay().FindPeer(view->Token())->Widget()->geometry(); });
    return geometry;
}

}

TEST(WindowLayout, ResizingKeepsTheLayoutNumbers)
{
    Watchdog watchdog("ResizingKeepsTheLayoutNumbers");
    LayoutWindow layout;
    layout.window->Show();
    {
        WindowLock lock(layout.window);
        EXPECT_EQ(layout.box->Frame(), BRect(6, 6, 294, 139));
        EXPECT_EQ(layout.render->Frame(), BRect(155, 145, 245, 170));
        EXPECT_EQ(layout.edit->Frame(), BRect(55, 145, 145, 170));
        // The window grows by 300 and 125. The box stretches by both, the field stays, and the
        // centred buttons move by 150 and 125, so 155 becomes 305 and 145 becomes 270. The new
        // frames must be readable at once, under the same lock and without a Sync.
        layout.window->ResizeTo(600, 300);
        EXPECT_EQ(layout.back->Frame(), BRect(0, 0, 600, 300));
        EXPECT_EQ(layout.box->Frame(), BRect(6, 6, 594, 264));
        EXPECT_EQ(layout.field->Frame(), BRect(5, 5, 255, 25));
        EXPECT_EQ(layout.render->Frame(), BRect(305, 270, 395, 295));
        EXPECT_EQ(layout.edit->Frame(), BRect(205, 270, 295, 295));
    }
    layout.window->Sync();
    // The display shows the same numbers, each rectangle covering its edges.
    EXPECT_EQ(Geometry(layout.box), QRect(6, 6, 589, 259));
    EXPECT_EQ(Geometry(layout.render), QRect(305, 270, 91, 26));
    EXPECT_EQ(Geometry(layout.edit), QRect(205, 270, 91, 26));

    // The size limits hold for the program's own requests.
    {
        WindowLock lock(layout.window);
        // Both numbers are below the limits, so the window stops at 300 by 100.
        layout.window->ResizeTo(100, 50);
        EXPECT_EQ(layout.window->Bounds(), BRect(0, 0, 300, 100));
        // At a height of 100 the box is 58 high.
        EXPECT_EQ(layout.box->Frame().Height(), 58);
    }
    CloseWindow(layout.window);
}

TEST(WindowLayout, AResizeByTheUserReachesTheWindowAndItsViews)
{
    Watchdog watchdog("UserResize");
    LayoutWindow layout;
    layout.window->Show();
    layout.window->Sync();
    OnDisplay([&] {
        QWidget* peer = TheDisplay().FindPeer(layout.window->Token())->Widget();
        // Qt counts pixels, so 501 by 276 is a kit size of 500 by 275, and the frame ends at 580
        // and 365.
        peer->setGeometry(80, 90, 501, 276);  // as a window manager would
    });
    // The user's resize reaches the window in its own time, so the frame is polled before the
    // views are checked.
    ASSERT_TRUE(Eventually([&] { return layout.window->Frame() == BRect(80, 90, 580, 365); }));
    {
        WindowLock lock(layout.window);
        // The growth is 200 and 100 here: the box stretches by that much, and the button moves by
        // 100 each way.
        EXPECT_EQ(layout.box->Frame(), BRect(6, 6, 494, 239));
        EXPECT_EQ(layout.render->Frame(), BRect(255, 245, 345, 270));
    }
    layout.window->Sync();
    EXPECT_EQ(Geometry(layout.render), QRect(255, 245, 91, 26));
    CloseWindow(layout.window);
}
