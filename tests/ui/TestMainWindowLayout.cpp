// The main window as it is built from the settings: frame, title, the view
// tree and its geometry, and every menu with its items and marks.
#include "UiTesting.h"

#include "base/Messages.h"
#include "kit/app/Message.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PictureButton.h"
#include "kit/interface/Screen.h"

#include "CapturedOutput.h"

#include <QPushButton>

using namespace ui_testing;
using settings_testing::Int32Bytes;
using settings_testing::SizeBytes;
using settings_testing::TextBytes;

namespace {

// The position of a label is the quality level it stands for. The tests rely on that twice: the
// whole list is compared with the menu in order, and item 9 is the one expected to be marked by
// default.
const std::vector<std::string> QualityLabels = {
    "0  (quick colors, full ambient light)",
    "1",
    "2  (show specified diffuse and ambient light)",
    "3",
    "4  (render shadows, but no extended lights)",
    "5  (render shadows, including extended lights)",
    "6  (compute texture patterns)",
    "7",
    "8  (compute reflected, refracted and transmitted rays)",
    "9  (compute media)",
    "10 (compute radiosity but no media)",
    "11 (compute radiosity and media)",
};

// One view and where it should lie. The frame is in the parent's coordinates, so the fields are
// measured from the corner of the box and the two buttons from that of the back view.
struct Placed {
    const char* name;
    BRect frame;
    uint32 resizingMode;
};

class Layout : public MainWindowTest {
protected:
    // Hands back a copy taken under the lock, so the caller can compare it without holding the
    // window. An unknown name gives a default rectangle, which makes the caller's check fail
    // instead of crashing on a null view.
    BRect FrameOf(const char* name)
    {
        WindowLock lock(Window());
        BView* view = Window()->FindView(name);
        return view ? view->Frame() : BRect();
    }

    // Finds the box by its place as the back view's first child, not by name. The lock taken here
    // ends on return, so a caller that goes on to use the box holds a lock of its own. The two
    // then nest, which works because a looper's lock may be taken again by the thread that has it.
    BBox* Box()
    {
        WindowLock lock(Window());
        return dynamic_cast<BBox*>(Window()->FindView("back view")->ChildAt(0));
    }

    // Holds the lock for the whole list, so all the frames come from one state of the layout. The
    // ASSERT leaves just this helper: after a missing view the rest of the list goes unchecked,
    // but the calling test carries on.
    void ExpectPlaced(const std::vector<Placed>& views)
    {
        WindowLock lock(Window());
        for (const Placed& placed : views) {
            BView* view = Window()->FindView(placed.name);
            ASSERT_NE(view, nullptr) << placed.name;
            EXPECT_EQ(view->Frame(), placed.frame) << placed.name;
            EXPECT_EQ(view->ResizingMode(), placed.resizingMode) << placed.name;
        }
    }
};

}

TEST_F(Layout, WithoutASettingsFileTheWindowHasTheDefaultFrameMenusAndMarks)
{
    // The lines are printed while the program starts, so the start itself has to run inside the
    // capture.
    auto output = testing_support::Captured([&] { Start(); });
    // The whole output is compared, so any further line at startup fails here too. Without
    // settings each of the five size slots reports itself empty, and no recent scene is logged.
    EXPECT_EQ(output.out, "RDPrefs::GetSize : index=0 no size found\n"
                          "RDPrefs::GetSize : index=1 no size found\n"
                          "RDPrefs::GetSize : index=2 no size found\n"
                          "RDPrefs::GetSize : index=3 no size found\n"
                          "RDPrefs::GetSize : index=4 no size found\n");
    // A frame's width is right minus left, here 350 - 50 = 300, and its height 225 - 50 = 175. The
    // window covers one pixel more each way, since both edges belong to it.
    EXPECT_EQ(Window()->Frame(), BRect(50, 50, 350, 225));
    EXPECT_EQ(Window()->Title(), "Scenecaster 1.0.1");
    EXPECT_EQ(Window()->Type(), B_TITLED_WINDOW);
    EXPECT_EQ(Window()->Flags(), 0u);
    float limits[4];
    Window()->GetSizeLimits(&limits[0], &limits[1], &limits[2], &limits[3]);
    // The order is least width, greatest width, least height, greatest height. A damaged stored
    // frame is brought back within the same four numbers in a later test.
    EXPECT_EQ(std::vector<float>(limits, limits + 4), std::vector<float>({ 300, 10000, 100, 10000 }));

    const uint32 topLeft = B_FOLLOW_LEFT | B_FOLLOW_TOP;
    const uint32 centreBottom = B_FOLLOW_H_CENTER | B_FOLLOW_BOTTOM;
    // The fields are 20 high and start 25 apart. The buttons are 90 wide and stand 5 to either
    // side of the middle at 150, with their lower edge 5 above the window's: 175 - 5 = 170.
    ExpectPlaced({
        { "back view", BRect(0, 0, 300, 175), B_FOLLOW_ALL_SIDES },
        { "file text control", BRect(5, 5, 255, 25), topLeft },
        { "size control", BRect(5, 30, 255, 50), topLeft },
        { "quality control", BRect(5, 55, 255, 75), topLeft },
        { "antialias control", BRect(5, 80, 255, 100), topLeft },
        { "display control", BRect(5, 105, 255, 125), topLeft },
        { "render button", BRect(155, 145, 245, 170), centreBottom },
        { "edit button", BRect(55, 145, 145, 170), centreBottom },
    });
    {
        // The braces end this lock before the menu checks below, which take the window again for
        // each field.
        WindowLock lock(Window());
        BView* back = Window()->FindView("back view");
        EXPECT_EQ(back->ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
        // An ASSERT, because the lines below use children 0 to 2 without checking each for null.
        ASSERT_EQ(back->CountChildren(), 3);
        auto* box = dynamic_cast<BBox*>(back->ChildAt(0));
        ASSERT_NE(box, nullptr);
        // The box keeps 6 from the left, top and right edges and leaves 36 below it for the
        // buttons: 175 - 36 = 139. The same margins give its frame at the other window sizes in
        // these tests.
        EXPECT_EQ(box->Frame(), BRect(6, 6, 294, 139));
        EXPECT_EQ(box->ResizingMode(), B_FOLLOW_ALL_SIDES);
        EXPECT_EQ(box->Flags(), B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP);
        EXPECT_EQ(box->Border(), B_FANCY_BORDER);
        EXPECT_EQ(box->Label(), nullptr);
        EXPECT_EQ(box->ViewColor(), make_color(234, 234, 234));
        EXPECT_STREQ(back->ChildAt(1)->Name(), "render button");
        EXPECT_STREQ(back->ChildAt(2)->Name(), "edit button");
        // The five fields, then the More panel, hidden, and the button that
        // shows it, in front of it in the box's bottom right corner.
        const char* childOrder[] = { "file text control", "size control", "quality control", "antialias control",
            "display control", "more panel", "more button" };
        ASSERT_EQ(box->CountChildren(), 7);
        for (int32 i = 0; i < 7; ++i)
            EXPECT_STREQ(box->ChildAt(i)->Name(), childOrder[i]);
        auto* more = dynamic_cast<BPictureButton*>(box->ChildAt(6));
        ASSERT_NE(more, nullptr);
        // In the box's own coordinates, where the box is 288 wide and 133 high, this leaves 6 to
        // the right (288 - 282) and 6 below (133 - 127).
        EXPECT_EQ(more->Frame(), BRect(242, 102, 282, 127));
        EXPECT_EQ(more->ResizingMode(), static_cast<uint32>(B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM));
        EXPECT_EQ(more->Flags(), static_cast<uint32>(B_WILL_DRAW | B_NAVIGABLE));
        EXPECT_EQ(more->ViewColor(), make_color(234, 234, 234));
        // The button's value and the panel go together: 0 while the panel is hidden.
        EXPECT_EQ(more->Value(), 0);
        EXPECT_TRUE(box->ChildAt(5)->IsHidden());
        EXPECT_EQ(box->ChildAt(5)->ResizingMode(), B_FOLLOW_ALL_SIDES);
    }

    // What one menu field should hold. An empty marked string means that no item is marked; the
    // field then shows a prompt such as "Choose Image Size", otherwise the label of the marked
    // item. A separator is written as "-".
    struct Expected {
        const char* field;
        const char* label;
        std::vector<std::string> items;
        const char* marked;
        const char* shown;
    };
    const Expected fields[] = {
        { "file text control", "POV-Ray File:", { "-", "Browse..." }, "", "Choose File to Render" },
        { "size control", "Image Size:", SizeMenuWith({}), "", "Choose Image Size" },
        { "quality control", "Image Quality:", QualityLabels, "9  (compute media)", "9  (compute media)" },
        { "antialias control", "Anti-Aliasing:", { "Off", "On" }, "On", "On" },
        { "display control", "Display:", { "Off", "On" }, "Off", "Off" },
    };
    for (const Expected& expected : fields) {
        BMenuField* field = Field(expected.field);
        ASSERT_NE(field, nullptr);
        // Labels and Marked are given the window and are called before this loop takes its own
        // lock, which then lasts to the end of the round.
        EXPECT_EQ(Labels(Window(), field->Menu()), expected.items) << expected.field;
        EXPECT_EQ(Marked(Window(), field->Menu()), expected.marked) << expected.field;
        WindowLock lock(Window());
        EXPECT_STREQ(field->Label(), expected.label);
        EXPECT_STREQ(field->Menu()->ShownLabel(), expected.shown);
        // The five fields start at the same left edge, so an equal divider lines up their menus in
        // one column.
        EXPECT_EQ(field->Divider(), 90);
        EXPECT_EQ(field->Alignment(), B_ALIGN_RIGHT);
        EXPECT_FALSE(field->IsFixedSize());
        EXPECT_TRUE(field->Menu()->IsRadioMode());
        EXPECT_TRUE(field->Menu()->IsLabelFromMarked());
        EXPECT_EQ(field->Flags(), B_WILL_DRAW | B_NAVIGABLE);
        EXPECT_EQ(field->ViewColor(), make_color(234, 234, 234));
    }

    // What the display shows follows the kit.
    QString shownTitle;
    QString shownFile;
    BMenuField* file = Field("file text control");
    // Qt's widgets belong to the display's thread, so their texts are copied out there and
    // compared afterwards. The copies are read right after this call, which therefore has to
    // finish its work before it returns.
    OnDisplay([&] {
        shownTitle = TheDisplay().FindPeer(Window()->Token())->Widget()->windowTitle();
        shownFile = PeerOf<kit::qt::MenuFieldPeer>(file->Token())->Bar()->text();
    });
    EXPECT_EQ(shownTitle, "Scenecaster 1.0.1");
    EXPECT_EQ(shownFile, "Choose File to Render");
}

TEST_F(Layout, EveryItemAndButtonCarriesItsMessage)
{
    Start();
    BMenu* sizes = Menu("size control");
    BMenu* quality = Menu("quality control");
    BMenu* antialias = Menu("antialias control");
    BMenu* display = Menu("display control");
    BMenu* file = Menu("file text control");
    auto* render = Find<BButton>(Window(), "render button");
    auto* edit = Find<BButton>(Window(), "edit button");
    // Everything is checked before the first use, as the lines below follow these pointers
    // directly.
    ASSERT_TRUE(sizes && quality && antialias && display && file && render && edit);
    WindowLock lock(Window());
    // Widths and heights pair up by index, so item 3 is 640x480. The heights are listed because no
    // single ratio gives them: six sizes are 4:3, but 1280x1024 is 5:4.
    const int32 widths[] = { 160, 320, 480, 640, 800, 1024, 1280 };
    const int32 heights[] = { 120, 240, 360, 480, 600, 768, 1024 };
    for (int32 i = 0; i < 7; ++i) {
        BMessage* message = sizes->ItemAt(i)->Message();
        EXPECT_EQ(message->what, ZV_SET_SIZE);
        EXPECT_EQ(message->FindInt32("width"), widths[i]);
        EXPECT_EQ(message->FindInt32("height"), heights[i]);
    }
    // Looked up by label, so the check does not depend on how many sizes stand before it.
    EXPECT_EQ(sizes->FindItem("Custom...")->Command(), ZV_CUSTOM_SIZE);

    for (int32 level = 0; level < 12; ++level) {
        EXPECT_EQ(quality->ItemAt(level)->Command(), ZV_QUALITY);
        // The level in the message equals the item's position, which ties the message to the label
        // at the same index in QualityLabels.
        EXPECT_EQ(quality->ItemAt(level)->Message()->FindInt32("quality"), level);
    }
    EXPECT_EQ(antialias->ItemAt(0)->Command(), ZV_ANTIALIAS);
    EXPECT_EQ(antialias->ItemAt(0)->Message()->FindFloat("antialias"), 0.0f);
    // On carries a number, not a flag. The literal has to be a float: 0.3 as a double differs from
    // the float that the message returns, and the comparison would fail.
    EXPECT_EQ(antialias->ItemAt(1)->Message()->FindFloat("antialias"), 0.3f);
    EXPECT_EQ(display->ItemAt(0)->Command(), ZV_DISPLAY);
    // Starts as true so that a field that is missing or not written cannot pass for a stored
    // false. The short form of FindBool, used for the On item, returns false for a missing field
    // and is enough where true is expected.
    bool shown = true;
    EXPECT_EQ(display->ItemAt(0)->Message()->FindBool("display", &shown), B_OK);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(display->ItemAt(1)->Message()->FindBool("display"));
    EXPECT_EQ(file->FindItem("Browse...")->Command(), ZV_BROWSE);

    EXPECT_EQ(render->Command(), ZV_START_RENDER);
    EXPECT_STREQ(render->Label(), "Render");
    EXPECT_EQ(render->Flags(), B_WILL_DRAW | B_NAVIGABLE);
    EXPECT_TRUE(render->IsDefault());
    EXPECT_EQ(edit->Command(), ZV_EDIT);
    EXPECT_STREQ(edit->Label(), "Edit");
    EXPECT_FALSE(edit->IsDefault());
    BLooper* looper = nullptr;
    // The returned handler is what is compared; the looper merely receives the call's second
    // result.
    EXPECT_EQ(render->Target(&looper), Window());
    EXPECT_EQ(edit->Target(&looper), Window());
}

// At this width the buttons are built 190 wide, against 90 in the default window. Both fit a third
// of the window's width less 10: 600 / 3 - 10 = 190 and 300 / 3 - 10 = 90.
TEST_F(Layout, TheStoredFrameIsAppliedAndTheButtonsTakeTheirWidthFromIt)
{
    // The settings hold a corner and a size, not two corners: 120 + 600 gives the right edge 720,
    // and 80 + 260 the bottom edge 340. They have to be in place before Start, which builds the
    // window from them.
    GivenSettings({ { "xpos", Int32Bytes(120) }, { "ypos", Int32Bytes(80) }, { "width", Int32Bytes(600) },
        { "height", Int32Bytes(260) } });
    Start();
    EXPECT_EQ(Window()->Frame(), BRect(120, 80, 720, 340));
    const uint32 centreBottom = B_FOLLOW_H_CENTER | B_FOLLOW_BOTTOM;
    ExpectPlaced({
        { "back view", BRect(0, 0, 600, 260), B_FOLLOW_ALL_SIDES },
        { "edit button", BRect(105, 230, 295, 255), centreBottom },
        { "render button", BRect(305, 230, 495, 255), centreBottom },
    });
    EXPECT_EQ(FrameOf("render button").Width(), 190);
    WindowLock lock(Window());
    EXPECT_EQ(Box()->Frame(), BRect(6, 6, 594, 224));
}

TEST_F(Layout, AStoredFrameIsAppliedAsItWasWhenSoundAndMadeUsableWhenDamaged)
{
    // The cases near the right and bottom edges are worked out from the real screen, so they hold
    // on a display of any size.
    const BRect screen = BScreen().Frame();
    ASSERT_TRUE(screen.IsValid());
    const float right = screen.right;
    const float bottom = screen.bottom;
    struct Case {
        const char* what;
        // The four numbers as they are stored, before any repair.
        int32 x, y, width, height;
        // Size and position are repaired apart from each other. The size is brought within 300 to
        // 10000 by 100 to 10000, so a width of 1000000 becomes 10000. The corner goes to 50, 50 as
        // a whole when the title bar is out of reach: 100, 0 loses its sound x as well, while 120,
        // 80 stays even where the size was too small.
        BRect opened;
    };
    // NOTE: Qt's offscreen display moves a window that it is asked to put
    // less than two pixels from the screen's left or top edge; those cases
    // are left to the test on an X server.
    const Case cases[] = {
        { "sound", 120, 80, 600, 260, BRect(120, 80, 720, 340) },
        { "sound, at the least size, title bar just in reach", 2, 10, 300, 100, BRect(2, 10, 302, 110) },
        { "partly off on the right and bottom, title bar in reach", int32(right) - 60, int32(bottom) - 20, 300, 175,
            BRect(right - 60, bottom - 20, right + 240, bottom + 155) },
        { "width -1", 50, 50, -1, 175, BRect(50, 50, 350, 225) },
        { "width and height -1", 50, 50, -1, -1, BRect(50, 50, 350, 150) },
        { "too narrow and too low", 120, 80, 120, 40, BRect(120, 80, 420, 180) },
        { "too wide and too high", 50, 50, 1000000, 100000, BRect(50, 50, 10050, 10050) },
        { "far above and left", -5000, -5000, 300, 175, BRect(50, 50, 350, 225) },
        { "far below and right", 100000, 100000, 400, 200, BRect(50, 50, 450, 250) },
        { "title bar above the screen", 100, 0, 300, 175, BRect(50, 50, 350, 225) },
        { "top above the screen", 100, -100, 400, 175, BRect(50, 50, 450, 225) },
        { "all but a sliver off on the right", int32(right) - 20, 100, 300, 175, BRect(50, 50, 350, 225) },
        { "below the screen", 100, int32(bottom) + 1, 300, 175, BRect(50, 50, 350, 225) },
        { "all of it damaged", -5000, 100000, -1, -1, BRect(50, 50, 350, 150) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four values are written in each round, so nothing that the previous round saved on
        // closing is left in them.
        GivenSettings({ { "xpos", Int32Bytes(c.x) }, { "ypos", Int32Bytes(c.y) }, { "width", Int32Bytes(c.width) },
            { "height", Int32Bytes(c.height) } });
        Start();
        EXPECT_EQ(Window()->Frame(), c.opened);
        // Both buttons are there to be pressed, whatever was stored.
        for (const char* name : { "edit button", "render button" }) {
            // The back view starts at 0, 0 in the window, so a button's frame can be compared with
            // the window's bounds as it is.
            BRect button = FrameOf(name);
            EXPECT_GT(button.Width(), 0) << name;
            EXPECT_TRUE(Window()->Bounds().Contains(button.LeftTop()) && Window()->Bounds().Contains(button.RightBottom()))
                << name;
        }
        // The window is closed before the settings are read back, because the checks below are
        // about what it leaves behind.
        program->CloseWindow();
        // What is saved is where the window was, not the damage.
        EXPECT_EQ(NumberSetting("xpos"), int32(c.opened.left));
        EXPECT_EQ(NumberSetting("ypos"), int32(c.opened.top));
        // The width as the frame counts it is saved, 350 - 50 = 300, not the 301 pixels covered.
        // Otherwise the window would grow by one with each start.
        EXPECT_EQ(NumberSetting("width"), int32(c.opened.Width()));
        EXPECT_EQ(NumberSetting("height"), int32(c.opened.Height()));
    }
}

TEST_F(Layout, RecentScenesAreListedInOrderByFileNameSkippingEmptyOnes)
{
    // Two of the ten slots are empty, in the middle of the list, and two scenes in different
    // folders share the name glass.pov.
    const std::vector<std::string> paths = { "/scenes/a/glass.pov", "/scenes/b/wood.pov", "", "/scenes/c/chess.pov",
        "/scenes/d/fog.pov", "", "/scenes/e/glass.pov", "/scenes/f/sky.pov", "/scenes/g/sea.pov",
        "/scenes/h/ice.pov" };
    std::map<std::string, Bytes> attributes;
    for (size_t i = 0; i < paths.size(); ++i)
        attributes["prev" + std::to_string(i)] = TextBytes(paths[i]);
    GivenSettings(attributes);
    auto output = testing_support::Captured([&] { Start(); });

    std::string lines;
    std::vector<std::string> labels;
    std::vector<std::string> carried;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].empty())
            continue;
        // The log counts slots, the menu counts items. Empty slots make them differ: fog.pov is
        // logged with index 4 but stands at position 3 in the menu.
        lines += "RDWin::RDWin() : GetPovFile[" + std::to_string(i) + "] = " + paths[i] + "\n";
        labels.push_back(paths[i].substr(paths[i].rfind('/') + 1));
        carried.push_back(paths[i]);
    }
    // Just the beginning is compared, as other startup lines, such as those about the sizes, may
    // follow.
    EXPECT_EQ(output.out.substr(0, lines.size()), lines);
    labels.insert(labels.end(), { "-", "Browse..." });
    BMenu* menu = Menu("file text control");
    EXPECT_EQ(Labels(Window(), menu), labels);
    WindowLock lock(Window());
    for (size_t i = 0; i < carried.size(); ++i) {
        BMessage* message = menu->ItemAt(static_cast<int32>(i))->Message();
        EXPECT_EQ(message->what, ZV_FILE_CHOSEN);
        // The message carries the full path. It is what tells the two items labelled glass.pov
        // apart.
        EXPECT_STREQ(message->FindString("file name"), carried[i].c_str());
    }
    // A list of recent scenes does not choose one: the window still starts with no scene marked.
    EXPECT_EQ(Marked(Window(), menu), "");
}

TEST_F(Layout, StoredCustomSizesThatPovRayRendersFollowThePresets)
{
    // A size is dropped when either side is zero or negative, which leaves slots 0 and 3. They
    // keep their order and close up in the menu.
    GivenSettings({ { "size0", SizeBytes(640, 400) }, { "size1", SizeBytes(0, 480) }, { "size2", SizeBytes(-1, 200) },
        { "size3", SizeBytes(1600, 1200) }, { "size4", SizeBytes(300, -5) } });
    Start();
    BMenu* menu = Menu("size control");
    EXPECT_EQ(Labels(Window(), menu), SizeMenuWith({ "640x400", "1600x1200" }));
    // The program is ended before new settings are written, so nothing it might save on its way
    // out can replace them. Its menus go with it, which is why the menu is looked up again after
    // each start.
    program.reset();

    // Sizes an earlier version let through, longer than POV-Ray renders.
    GivenSettings({ { "size0", SizeBytes(2147483647, 480) }, { "size1", SizeBytes(1000000, 1000000) },
        { "size2", SizeBytes(640, 1000001) } });
    Start();
    menu = Menu("size control");
    // The limit of 1000000 is itself allowed, and each side is held to it alone: 640x1000001 is
    // dropped although its width is small.
    EXPECT_EQ(Labels(Window(), menu), SizeMenuWith({ "1000000x1000000" }));
    program.reset();

    GivenSettings({ { "size0", SizeBytes(640, 400) } });
    Start();
    menu = Menu("size control");
    WindowLock lock(Window());
    BMessage* message = menu->FindItem("640x400")->Message();
    // A custom size sends the same message as a preset, so whatever receives it need not tell the
    // two apart.
    EXPECT_EQ(message->what, ZV_SET_SIZE);
    EXPECT_EQ(message->FindInt32("width"), 640);
    EXPECT_EQ(message->FindInt32("height"), 400);
}

TEST_F(Layout, ResizingMovesTheButtonsWithTheCentreAndBottomAndStopsAtTheLimits)
{
    Start();
    // The user drags the window larger: 200 wider, 125 taller.
    OnDisplay([&] {
        QWidget* widget = TheDisplay().FindPeer(Window()->Token())->Widget();
        // The widget's size counts pixels, one more than the kit's width and height: 501 by 301
        // becomes bounds of 500 by 300.
        widget->resize(501, 301);
    });
    // The new size reaches the window some time after the widget changes, so the test waits for
    // it. Matching bounds do not yet mean that the views have moved, hence the second wait.
    ASSERT_TRUE(Eventually([&] { return Window()->Bounds() == BRect(0, 0, 500, 300); }));
    WaitUntilHandled(Window());
    const uint32 topLeft = B_FOLLOW_LEFT | B_FOLLOW_TOP;
    const uint32 centreBottom = B_FOLLOW_H_CENTER | B_FOLLOW_BOTTOM;
    // Unlike a stored frame, a resize moves the buttons without widening them. They go right by
    // half of the added 200, from 55 to 155 for Edit, and down by the full 125, from 170 to 295.
    // The fields stay where they were.
    ExpectPlaced({
        { "file text control", BRect(5, 5, 255, 25), topLeft },
        { "display control", BRect(5, 105, 255, 125), topLeft },
        { "edit button", BRect(155, 270, 245, 295), centreBottom },
        { "render button", BRect(255, 270, 345, 295), centreBottom },
    });
    {
        WindowLock lock(Window());
        EXPECT_EQ(Box()->Frame(), BRect(6, 6, 494, 264));
    }

    // Asks for less than the least size and gets 300 by 100. The bounds can be read at once, as
    // this change comes from the program and not from the display.
    Window()->ResizeTo(100, 50);
    EXPECT_EQ(Window()->Bounds(), BRect(0, 0, 300, 100));
    WindowLock lock(Window());
    BBox* box = Box();
    // 100 less the 6 above the box and the 36 below it.
    EXPECT_EQ(box->Frame().Height(), 58);
    // Only the first two fields lie wholly inside the box.
    const char* fields[] = { "file text control", "size control", "quality control" };
    // The second field ends at 50, inside the box's height of 58; the third ends at 75, below it.
    const bool inside[] = { true, true, false };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(box->Bounds().Contains(Window()->FindView(fields[i])->Frame().RightBottom()), inside[i]) << fields[i];
}

TEST_F(Layout, WhileThePanelIsOpenTheWindowKeepsTheHeightThePanelNeeds)
{
    Start();
    // Asks the window anew on each call, since opening and closing the panel changes the limits.
    auto limits = [&] {
        float values[4];
        Window()->GetSizeLimits(&values[0], &values[1], &values[2], &values[3]);
        return std::vector<float>(values, values + 4);
    };
    auto* more = Find<BPictureButton>(Window(), "more button");
    Click(more);
    // Opening the panel raises the least height from 100 to 375, so the request for 100 below
    // stops there.
    EXPECT_EQ(limits(), std::vector<float>({ 300, 10000, 375, 10000 }));
    Window()->ResizeTo(300, 100);
    EXPECT_EQ(Window()->Bounds(), BRect(0, 0, 300, 375));
    Click(more);
    EXPECT_EQ(limits(), std::vector<float>({ 300, 10000, 100, 10000 }));
    // Closing gives back the 175 from before the panel was opened, not the least height of 100
    // that was asked for in between.
    EXPECT_EQ(Window()->Bounds(), BRect(0, 0, 300, 175));
    // From a window made as low as it goes, More... still opens the panel
    // whole.
    Window()->ResizeTo(300, 100);
    Click(more);
    // The window grows by 275 here but by 200 from its default height, so opening it reaches a
    // needed height and does not add a fixed amount.
    EXPECT_EQ(Window()->Bounds(), BRect(0, 0, 300, 375));
    // Wider, Less... moves in from the corner to the end of the rows.
    Window()->ResizeTo(900, 500);
    WindowLock lock(Window());
    BRect button = more->Frame();
    BRect options = Window()->FindView("options control")->Frame();
    BRect panel = Window()->FindView("more panel")->Frame();
    // The options control's frame is relative to the panel, the button's to the box. Adding the
    // panel's left edge brings both into the box's coordinates.
    EXPECT_EQ(button.right, panel.left + options.right + 2);
    // In the corner the button would end 6 short of the box's right edge, at 882 in a box 888
    // wide.
    EXPECT_LT(button.right, Box()->Bounds().right - 6);
}
