// The main window on a real X server with the openbox window manager, at
// sizes from the least to 1500x1100, with the More panel open and closed:
// the user resizes it through the window manager, and at each size nothing
// drawn overlaps, the open panel is whole, the fields that take text grow
// and the others keep their widths, Less... stands at the rows' end, and
// the picture of the last render is as large as its room allows without
// being enlarged. A screenshot of each is left in build/test-artifacts/.
// Then Less... and More... after the user has made the window low, and the
// custom size dialog as a person types into it.
#include "UiTesting.h"

#include "DrawnControls.h"

#include "kit/interface/Bitmap.h"
#include "kit/interface/PictureButton.h"
#include "kit/interface/TextControl.h"
#include "kit/qt/PictureButtonPeer.h"
#include "kit/qt/TextControlPeer.h"
#include "render/Scenecaster.h"
#include "ui/RDImgSizeWin.h"
#include "ui/RDMorePanel.h"

#include "CapturedOutput.h"
#include "ScopedVariable.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <cstdlib>
#include <set>
#include <thread>

using namespace ui_testing;
using settings_testing::Int32Bytes;
using testing_support::ArtifactFolder;
using testing_support::Captured;
using testing_support::ScopedVariable;
using testing_support::XvfbServer;

namespace {

// One server for the process: the display talks to one for its life. Room
// for the largest window and its frame.
XvfbServer& Server()
{
    static XvfbServer server(true, 1920, 1200);
    return server;
}

struct Size {
    int width;
    int height;
};

// What the user asks the window manager for.
const Size Sizes[] = { { 301, 176 }, { 301, 376 }, { 301, 250 }, { 700, 500 }, { 1500, 1100 } };
// The least the window is with the panel open, in pixels.
constexpr int LeastOpenHeight = 376;

class WindowAtEverySize : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().Running()) << "Xvfb did not start";
        setenv("DISPLAY", Server().Display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }

    // The main window's id on the X server.
    std::string WindowId()
    {
        WId id = 0;
        OnDisplay([&] { id = TheDisplay().FindPeer(Window()->Token())->Widget()->winId(); });
        return std::to_string(id);
    }

    // The user drags the window to that size; it takes what its limits
    // allow, which the test says.
    void ResizeAsTheUser(Size asked, Size expected)
    {
        Server().Run("xdotool windowsize " + WindowId() + " " + std::to_string(asked.width) + " "
            + std::to_string(asked.height));
        BRect bounds(0, 0, static_cast<float>(expected.width - 1), static_cast<float>(expected.height - 1));
        ASSERT_TRUE(Eventually([&] { return Window()->Bounds() == bounds; }))
            << asked.width << "x" << asked.height << " gave " << Window()->Bounds().Width() + 1 << "x"
            << Window()->Bounds().Height() + 1;
        WaitUntilHandled(Window());
        Window()->Sync();
    }

    // The window as the X server shows it, once two looks in a row agree:
    // its last paint has reached the screen.
    void Screenshot(const std::string& leaf)
    {
        std::string path = ArtifactFolder() + "/" + leaf;
        std::string last;
        for (int look = 0; look < 50; ++look) {
            ASSERT_TRUE(Server().Screenshot(path, WindowId())) << leaf;
            std::string shot = testing_support::ReadFile(path);
            if (shot == last)
                return;
            last = shot;
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        ADD_FAILURE() << leaf << " never settled";
    }

    bool PanelShown()
    {
        WindowLock lock(Window());
        return !Window()->FindView("more panel")->IsHidden();
    }

    void SetPanel(bool open)
    {
        if (PanelShown() != open)
            Click(Find<BPictureButton>(Window(), "more button"));
        ASSERT_EQ(PanelShown(), open);
        Window()->Sync();
    }

    static const DrawnControl* Named(const std::vector<DrawnControl>& controls, const std::string& name)
    {
        for (const DrawnControl& control : controls) {
            if (control.name == name)
                return &control;
        }
        return nullptr;
    }

    // Where the picture is drawn and its room, in the button's pixels.
    void PictureAndRoom(QRect* drawn, QSize* room)
    {
        WindowLock lock(Window());
        BRect bounds = Find<BPictureButton>(Window(), "last image")->Bounds();
        BRect shown = Find<RDMorePanel>(Window(), "more panel")->PictureShown();
        *room = QSize(static_cast<int>(bounds.Width()) + 1, static_cast<int>(bounds.Height()) + 1);
        *drawn = shown.IsValid() ? QRect(static_cast<int>(shown.left), static_cast<int>(shown.top),
                                       static_cast<int>(shown.Width()) + 1, static_cast<int>(shown.Height()) + 1)
                                 : QRect();
    }

    // The picture as large as its room allows with the image's aspect, no
    // larger than the image, centred; and on the screen: the image inside
    // that rectangle, the plain room around it.
    void ExpectThePictureFitted(QSize image)
    {
        QRect drawn;
        QSize room;
        PictureAndRoom(&drawn, &room);
        QSize expected = image.width() <= room.width() && image.height() <= room.height()
            ? image
            : image.scaled(room, Qt::KeepAspectRatio);
        EXPECT_EQ(drawn.size(), expected) << "in a room of " << room.width() << "x" << room.height();
        EXPECT_EQ(drawn.left(), (room.width() - expected.width()) / 2);
        EXPECT_EQ(drawn.top(), (room.height() - expected.height()) / 2);
        QImage shown;
        OnDisplay([&] {
            auto* picture = Find<BPictureButton>(Window(), "last image");
            shown = PeerOf<kit::qt::PictureButtonPeer>(picture->Token())->grab().toImage();
        });
        ASSERT_EQ(shown.size(), room);
        std::set<QRgb> inside;
        for (int y = drawn.top(); y <= drawn.bottom(); y += 3)
            for (int x = drawn.left(); x <= drawn.right(); x += 3)
                inside.insert(shown.pixel(x, y));
        EXPECT_GT(inside.size(), 50u) << "the picture is not drawn in its rectangle";
        if (drawn.left() > 0) {
            EXPECT_EQ(shown.pixel(drawn.left() - 1, drawn.center().y()), shown.pixel(0, 0));
            EXPECT_EQ(shown.pixel(drawn.right() + 1, drawn.center().y()), shown.pixel(room.width() - 1, 0));
        }
    }

    // POV-Ray itself, not a stand-in a neighbour left on the path.
    ScopedVariable searchPath { "PATH", "/usr/bin:/bin" };
};

}

TEST_F(WindowAtEverySize, NothingOverlapsThePanelIsWholeAndThePictureFillsItsRoom)
{
    Start();
    std::string scene = Scene("Renders/summer 2024/glass scene.pov", testing_support::GlassScene);
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "1280x1024");
    SetPanel(true);
    auto output = Captured([&] { RenderToTheEnd(); });
    ASSERT_EQ(App().runner->exitStatus, 0) << output.err;
    ASSERT_TRUE(Eventually([&] {
        WindowLock lock(Window());
        return !Find<RDMorePanel>(Window(), "more panel")->ImagePath().empty();
    }));

    // The widths of the same controls at the least size, to hold the others
    // to: a field that takes text grows with the window, the rest do not.
    std::map<std::string, int> leastWidths;
    for (bool open : { true, false }) {
        SetPanel(open);
        for (const Size& asked : Sizes) {
            Size expected { asked.width, open ? std::max(asked.height, LeastOpenHeight) : asked.height };
            std::string what = std::to_string(asked.width) + "x" + std::to_string(asked.height) + " panel "
                + (open ? "open" : "closed");
            SCOPED_TRACE(what);
            ResizeAsTheUser(asked, expected);
            Screenshot("window-" + std::to_string(asked.width) + "x" + std::to_string(asked.height) + "-panel-"
                + (open ? "open" : "closed") + ".png");

            std::vector<DrawnControl> controls = DrawnControls(Window());
            EXPECT_EQ(Overlapping(controls), std::vector<std::string>());
            if (!open)
                continue;
            EXPECT_EQ(CutOff(Window(), "more panel"), std::vector<std::string>());
            ExpectThePictureFitted(QSize(1280, 1024));

            // Less... at the end of the rows, not at the far edge.
            const DrawnControl* less = Named(controls, "more button");
            const DrawnControl* options = Named(controls, "options control");
            ASSERT_TRUE(less && options);
            EXPECT_LE(std::abs(less->area.right() - options->area.right()), 3);
            EXPECT_GT(less->area.top(), options->area.bottom());
            for (const char* name : { "options control", "folder control", "tasks control", "alpha control",
                     "format control", "threads control", "first frame control", "render on control" }) {
                const DrawnControl* control = Named(controls, name);
                ASSERT_NE(control, nullptr) << name;
                int width = control->area.width();
                bool grows = std::string(name) == "options control" || std::string(name) == "folder control";
                if (!leastWidths.count(name)) {
                    leastWidths[name] = width;
                } else if (grows && asked.width > Sizes[0].width && std::string(name) == "options control") {
                    EXPECT_GT(width, leastWidths[name]) << name;
                } else if (!grows) {
                    EXPECT_EQ(width, leastWidths[name]) << name;
                }
            }
        }
    }
    // At the widest the text field has grown, up to a width that still
    // reads as one row.
    SetPanel(true);
    std::vector<DrawnControl> controls = DrawnControls(Window());
    const DrawnControl* options = Named(controls, "options control");
    ASSERT_NE(options, nullptr);
    EXPECT_GT(options->area.width(), leastWidths["options control"] + 200);
    EXPECT_LT(options->area.width(), 700);

    // A small image in the largest room is drawn at its own size, not
    // enlarged.
    Choose(Field("size control"), "160x120");
    output = Captured([&] { RenderToTheEnd(); });
    ASSERT_EQ(App().runner->exitStatus, 0) << output.err;
    ASSERT_TRUE(Eventually([&] {
        QRect drawn;
        QSize room;
        PictureAndRoom(&drawn, &room);
        return drawn.size() == QSize(160, 120);
    }));
    ExpectThePictureFitted(QSize(160, 120));
    Screenshot("window-1500x1100-small-picture.png");
}

TEST_F(WindowAtEverySize, LessAndMoreAfterTheUserMadeTheWindowLowBringThePanelBackWhole)
{
    Start();
    SetPanel(true);
    // Open, the window goes no lower than the panel needs.
    ResizeAsTheUser({ 301, 101 }, { 301, LeastOpenHeight });
    EXPECT_EQ(CutOff(Window(), "more panel"), std::vector<std::string>());
    SetPanel(false);
    EXPECT_TRUE(Eventually([&] { return Window()->Bounds().Height() + 1 == LeastOpenHeight - 200; }))
        << Window()->Bounds().Height() + 1;
    // Closed, it goes as low as the menus allow; More... from there brings
    // the panel back whole, and Less... leaves the window as it was before.
    ResizeAsTheUser({ 301, 101 }, { 301, 101 });
    Screenshot("window-301x101-panel-closed.png");
    EXPECT_EQ(Overlapping(DrawnControls(Window())), std::vector<std::string>());
    SetPanel(true);
    ASSERT_TRUE(Eventually([&] { return Window()->Bounds().Height() + 1 == LeastOpenHeight; }));
    Window()->Sync();
    Screenshot("window-after-more-from-101.png");
    EXPECT_EQ(CutOff(Window(), "more panel"), std::vector<std::string>());
    EXPECT_EQ(Overlapping(DrawnControls(Window())), std::vector<std::string>());
    SetPanel(false);
    EXPECT_TRUE(Eventually([&] { return Window()->Bounds().Height() + 1 == LeastOpenHeight - 200; }))
        << Window()->Bounds().Height() + 1;
}

TEST_F(WindowAtEverySize, SettingsThatSayOpenWithAWindowTooLowForThePanelOpenItWhole)
{
    GivenSettings({ { "moreshown", Int32Bytes(1) }, { "width", Int32Bytes(300) }, { "height", Int32Bytes(175) } });
    Start();
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(Window()->Bounds().Height() + 1, LeastOpenHeight);
    Window()->Sync();
    EXPECT_EQ(CutOff(Window(), "more panel"), std::vector<std::string>());
    EXPECT_EQ(Overlapping(DrawnControls(Window())), std::vector<std::string>());
    // Less... and the window is as a closed one opens.
    SetPanel(false);
    EXPECT_TRUE(Eventually([&] { return Window()->Bounds().Height() + 1 == LeastOpenHeight - 200; }))
        << Window()->Bounds().Height() + 1;
}

TEST_F(WindowAtEverySize, TheSizeDialogShowsSevenDigitsAndOpensInWidthToBeTypedOver)
{
    Start();
    Choose(Field("size control"), "Custom...");
    RDImgSizeWin* dialog = nullptr;
    ASSERT_TRUE(Eventually([&] {
        for (int32 i = 0; i < App().CountWindows() && dialog == nullptr; ++i)
            dialog = dynamic_cast<RDImgSizeWin*>(App().WindowAt(i));
        return dialog != nullptr && !Hidden(dialog);
    }));
    auto* width = Find<BTextControl>(dialog, "width ctrl");
    auto* height = Find<BTextControl>(dialog, "height ctrl");
    auto text = [&](BTextControl* control) {
        WindowLock lock(dialog);
        return std::string(control->Text());
    };
    std::string id = Server().WaitForVisibleWindow("^Custom size$");
    ASSERT_FALSE(id.empty());
    auto typeAsAPerson = [&](const std::string& keys) {
        Server().Run("xdotool windowactivate --sync " + id + " type --delay 20 '" + keys + "'");
    };
    // The keys go to Width without a click.
    typeAsAPerson("1000000");
    ASSERT_TRUE(Eventually([&] { return text(width) == "1000000"; }));
    Server().Run("xdotool key --window " + id + " Tab");
    typeAsAPerson("1000000");
    ASSERT_TRUE(Eventually([&] { return text(height) == "1000000"; }));
    dialog->Sync();

    // Every digit is drawn: the ink of each entry spans the text's whole
    // width, the cursor at its end as typing left it.
    for (BTextControl* control : { width, height }) {
        QImage drawn;
        int textWidth = 0;
        int room = 0;
        OnDisplay([&] {
            QLineEdit* editor = PeerOf<kit::qt::TextControlPeer>(control->Token())->Editor();
            editor->setCursorPosition(editor->text().size());
            drawn = editor->grab().toImage();
            textWidth = editor->fontMetrics().horizontalAdvance(editor->text());
            room = editor->width();
        });
        EXPECT_LE(textWidth, room - 4) << "seven digits do not fit";
        int left = drawn.width();
        int right = -1;
        for (int y = 4; y < drawn.height() - 4; ++y) {
            for (int x = 2; x < drawn.width() - 2; ++x) {
                if (qGray(drawn.pixel(x, y)) < 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        EXPECT_GE(right - left + 2, textWidth - 2) << "digits are cut off";
        EXPECT_GE(left, 2) << "the first digit is scrolled out";
    }
    ASSERT_TRUE(Server().Screenshot(ArtifactFolder() + "/size-dialog-seven-digits.png", id));

    // Put away from Height and shown again: the focus is back in Width with
    // its text selected, so typing replaces it.
    Server().Run("xdotool key --window " + id + " Escape");
    ASSERT_TRUE(Eventually([&] { return Hidden(dialog); }));
    Choose(Field("size control"), "Custom...");
    ASSERT_TRUE(Eventually([&] { return !Hidden(dialog); }));
    id = Server().WaitForVisibleWindow("^Custom size$");
    bool selected = false;
    OnDisplay([&] {
        QLineEdit* editor = PeerOf<kit::qt::TextControlPeer>(width->Token())->Editor();
        selected = editor->selectedText() == "1000000";
    });
    EXPECT_TRUE(selected);
    typeAsAPerson("640");
    ASSERT_TRUE(Eventually([&] { return text(width) == "640"; })) << text(width);
    EXPECT_EQ(text(height), "1000000");
    ASSERT_TRUE(Server().Screenshot(ArtifactFolder() + "/size-dialog-reopened.png", id));
}
