// The More panel below the menus, driven as the user drives it, with the
// real POV-Ray 3.7 where what it writes counts: the picture of the image it
// wrote, Open Image, the formats of the menu, an animation's frames, the
// user's own options; and with the stand-in where only the exact command
// line shows: nothing new by default, every choice once set, and all of
// them again after a restart.
#include "UiTesting.h"

#include "base/Messages.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/PictureButton.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"
#include "kit/storage/Entry.h"
#include "render/Scenecaster.h"
#include "ui/RDMorePanel.h"

#include "CapturedOutput.h"
#include "PrivateDesktop.h"
#include "RunFiles.h"
#include "ScopedVariable.h"
#include "StandIn.h"
#include "TestScenes.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sys/stat.h>

using namespace ui_testing;
using testing_support::Captured;
using testing_support::ScopedVariable;
using testing_support::StandIn;

namespace {

// A small scene whose ball moves with the clock, so that frames differ.
const char* const Ball = R"(#version 3.7;
camera { location <0, 0, -3> look_at 0 }
light_source { <2, 4, -3> color rgb 1 }
sphere { <clock, 0, 0>, 1 pigment { color rgb <0.6, 0.8, 1> } }
)";

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// Pixel for pixel, whatever colour space the file named.
bool SamePixels(const QImage& one, const QImage& other)
{
    if (one.size() != other.size())
        return false;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (one.pixel(x, y) != other.pixel(x, y))
                return false;
    return true;
}

// The largest difference of any colour of any pixel; 256 for pictures of
// different sizes.
int LargestDifference(const QImage& one, const QImage& other)
{
    if (one.size() != other.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            QRgb a = one.pixel(x, y);
            QRgb b = other.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b)) });
        }
    }
    return largest;
}

class MorePanel : public MainWindowTest {
protected:
    BPictureButton* MoreButton() { return Find<BPictureButton>(Window(), "more button"); }
    BPictureButton* Picture() { return Find<BPictureButton>(Window(), "last image"); }
    BTextControl* Text(const char* name) { return Find<BTextControl>(Window(), name); }
    BCheckBox* Alpha() { return Find<BCheckBox>(Window(), "alpha control"); }

    // What a line of the panel says.
    std::string Says(const char* name)
    {
        auto* line = Find<BStringView>(Window(), name);
        EXPECT_NE(line, nullptr) << name;
        WindowLock lock(Window());
        return line ? line->Text() : "";
    }

    bool PanelShown()
    {
        WindowLock lock(Window());
        return !Window()->FindView("more panel")->IsHidden();
    }

    void OpenThePanel()
    {
        ASSERT_FALSE(PanelShown());
        Click(MoreButton());
        ASSERT_TRUE(PanelShown());
    }

    // The image the panel shows once it shows the picture of the render
    // that just ended, which has told the panel of its image: never the
    // picture of an earlier render, which may have the same name.
    std::string ShownImage()
    {
        auto* panel = Find<RDMorePanel>(Window(), "more panel");
        std::string shown;
        EXPECT_TRUE(Eventually([&] {
            WindowLock lock(Window());
            shown = panel->ImagePath();
            return panel->PictureIsCurrent();
        }));
        WaitUntilHandled(Window());
        return shown;
    }

    // The picture button as the display shows it.
    QImage PictureOnScreen()
    {
        Window()->Sync();
        QImage shown;
        OnDisplay([&] { shown = PeerOf<kit::qt::PictureButtonPeer>(Picture()->Token())->grab().toImage(); });
        return shown.convertToFormat(QImage::Format_RGB32);
    }

    // The whole window as the display shows it, kept for people to look at.
    void Screenshot(const std::string& leaf)
    {
        Window()->Sync();
        OnDisplay([&] {
            QImage shot = TheDisplay().FindPeer(Window()->Token())->Widget()->grab().toImage();
            shot.save(QString::fromStdString(testing_support::ArtifactFolder() + "/" + leaf));
        });
    }

    // The folder panel's answer, as it comes when the user picks a folder.
    void ChooseOutputFolder(const std::string& folder)
    {
        entry_ref ref;
        ASSERT_EQ(get_ref_for_path(folder.c_str(), &ref), B_OK);
        BMessage refs(B_REFS_RECEIVED);
        refs.AddRef("refs", &ref);
        auto* panel = Find<RDMorePanel>(Window(), "more panel");
        ASSERT_EQ(BMessenger(panel, Window()).SendMessage(&refs), B_OK);
        WaitUntilHandled(Window());
    }
};

class MorePanelWithPovRay : public MorePanel {
protected:
    void SetUp() override { Start(); }

    std::string DemoScene(const std::string& relativePath)
    {
        return Scene(relativePath, testing_support::DemoSceneText());
    }

    // POV-Ray itself, not a stand-in a neighbour left on the path.
    ScopedVariable path { "PATH", "/usr/bin:/bin" };
};

}

TEST_F(MorePanelWithPovRay, ThePictureOfTheImageAppearsScaledAndStaysWhenTheNextRenderFails)
{
    std::string scene = DemoScene("demo/scenecaster-demo.pov");
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "320x240");
    OpenThePanel();
    // Nothing before the first render.
    EXPECT_EQ(Says("image name"), "");
    EXPECT_EQ(Says("image size"), "");
    EXPECT_FALSE(Find<BButton>(Window(), "open image button")->IsEnabled());
    Screenshot("more-panel-before-render.png");

    auto output = Captured([&] { RenderToTheEnd(); });
    ASSERT_EQ(App().runner->exitStatus, 0) << output.err;
    std::string image = FolderOf(scene) + "/scenecaster-demo.png";
    ASSERT_EQ(ShownImage(), image);
    EXPECT_EQ(Says("image name"), "scenecaster-demo.png");
    EXPECT_EQ(Says("image size"), "320 \xC3\x97 240 pixels");
    EXPECT_EQ(Says("render status"), "");

    // The image scaled into the picture's room with its aspect kept,
    // centred: 60 by 45 of a room 65 by 45, pixel for pixel as Qt itself
    // scales the file.
    BRect room;
    BRect drawn;
    {
        WindowLock lock(Window());
        room = Picture()->Bounds();
        drawn = Find<RDMorePanel>(Window(), "more panel")->PictureShown();
    }
    int roomWidth = static_cast<int>(room.Width()) + 1;
    int roomHeight = static_cast<int>(room.Height()) + 1;
    ASSERT_EQ(QSize(roomWidth, roomHeight), QSize(65, 45));
    QImage expected = QImage(QString::fromStdString(image))
                          .scaled(roomWidth, roomHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), QSize(60, 45));
    EXPECT_EQ(drawn, BRect(2, 0, 61, 44));
    QImage shown = PictureOnScreen();
    int left = (roomWidth - expected.width()) / 2;
    int top = (roomHeight - expected.height()) / 2;
    // Averaged as Qt's smooth scaling does, but for its fixed-point steps.
    EXPECT_LE(LargestDifference(shown.copy(left, top, expected.width(), expected.height()), expected), 3);
    Screenshot("more-panel-after-render.png");

    // A render that fails keeps the last good picture, and says so.
    testing_support::WriteFile(scene, "sphere { 0, 1 pigment { rgb 1 } foo }\n");
    Captured([&] {
        ClickForAnAlert(Button("render button"));
        ASSERT_TRUE(AlertText().has_value());
        AnswerAlert("Edit");
        ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
    });
    WaitUntilHandled(Window());
    EXPECT_EQ(Says("render status"), "Last render failed.");
    EXPECT_EQ(Says("image name"), "scenecaster-demo.png");
    EXPECT_TRUE(SamePixels(PictureOnScreen(), shown));
}

TEST_F(MorePanelWithPovRay, AfterStopThePanelOffersNoImageThatPovRayTookAway)
{
    std::string scene = DemoScene("stopped/scene.pov");
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "160x120");
    OpenThePanel();
    auto output = Captured([&] { RenderToTheEnd(); });
    ASSERT_EQ(App().runner->exitStatus, 0) << output.err;
    std::string image = FolderOf(scene) + "/scene.png";
    ASSERT_EQ(ShownImage(), image);
    ASSERT_TRUE(Find<BButton>(Window(), "open image button")->IsEnabled());

    // The next render of the scene, a long one: POV-Ray removes the image it
    // is to write as its render begins, and Stop! comes before it is done.
    testing_support::WriteFile(scene, testing_support::SlowScene);
    BButton* render = Button("render button");
    Captured([&] {
        Click(render);
        ASSERT_TRUE(Eventually([&] { return !testing_support::Exists(image); })) << "POV-Ray kept the image";
        Click(render);
    });
    WaitUntilHandled(Window());
    EXPECT_EQ(LabelOf(render), "Render");
    // Neither the picture, its lines nor Open Image offer what is gone.
    EXPECT_EQ(Says("image name"), "");
    EXPECT_EQ(Says("image size"), "");
    EXPECT_FALSE(Find<BButton>(Window(), "open image button")->IsEnabled());
    {
        WindowLock lock(Window());
        EXPECT_FALSE(Picture()->IsEnabled());
        EXPECT_EQ(Find<RDMorePanel>(Window(), "more panel")->ImagePath(), "");
    }
    EXPECT_TRUE(Eventually([&] { return testing_support::ProcessesIn("/usr/bin/povray", FolderOf(scene)).empty(); }));
}

TEST_F(MorePanelWithPovRay, OpenImageAndThePictureHandTheExactPathToTheOpener)
{
    testing_support::PrivateDesktop desktop(settings.ConfigFolder());
    StandIn opener("xdg-open");
    std::string scene = DemoScene("my \"best\" renders/a scene.pov");
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "160x120");
    OpenThePanel();
    auto output = Captured([&] { RenderToTheEnd(); });
    ASSERT_EQ(App().runner->exitStatus, 0) << output.err;
    std::string image = FolderOf(scene) + "/a scene.png";
    ASSERT_EQ(ShownImage(), image);

    Click(Button("open image button"));
    testing_support::WaitUntil([&] { return opener.Record().size() == 3; });
    EXPECT_EQ(opener.Record()[1], opener.Path());
    EXPECT_EQ(opener.Record()[2], image);

    opener.ForgetRecord();
    Click(Picture());
    testing_support::WaitUntil([&] { return opener.Record().size() == 3; });
    EXPECT_EQ(opener.Record()[2], image);
}

TEST_F(MorePanelWithPovRay, EachFormatOfTheMenuWritesAFileOfThatTypeAndShowsItsPicture)
{
    std::string scene = Scene("formats/ball.pov", Ball);
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "160x120");
    OpenThePanel();
    struct Case {
        const char* label;
        const char* leaf;
        std::string lead;  // the file's first bytes
        // How far its picture may be from the PNG's: the lossless types
        // have the same pixels (the 16-bit ones rounded to 8 bits), the high
        // dynamic range ones are tone-mapped as POV-Ray encodes its PNG, a
        // step apart now and then, and JPEG is lossy.
        int fromPng;
    };
    const std::vector<Case> cases = {
        { "JPEG", "ball.jpg", "\xff\xd8\xff", 8 },
        { "16-bit PNG", "ball.png", "\x89PNG\r\n\x1a\n", 1 },
        { "Compressed Targa", "ball.tga", std::string("\0\0\x0a", 3), 0 },
        { "Targa", "ball.tga", std::string("\0\0\x02", 3), 0 },
        { "PPM", "ball.ppm", "P6\n", 0 },
        { "OpenEXR", "ball.exr", "\x76\x2f\x31\x01", 2 },
        { "Radiance HDR", "ball.hdr", "#?RADIANCE\n", 2 },
        { "BMP", "ball.bmp", "BM", 0 },
        { "PNG", "ball.png", "\x89PNG\r\n\x1a\n", 0 },
    };
    std::vector<QImage> pictures;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        Choose(Field("format control"), test.label);
        auto output = Captured([&] { RenderToTheEnd(); });
        ASSERT_EQ(App().runner->exitStatus, 0) << output.err;
        std::string image = FolderOf(scene) + "/" + test.leaf;
        std::string bytes = testing_support::ReadFile(image);
        EXPECT_EQ(bytes.substr(0, test.lead.size()), test.lead);
        if (std::string(test.label) == "16-bit PNG" || std::string(test.label) == "PNG") {
            EXPECT_EQ(static_cast<int>(bytes.at(24)), test.label[0] == '1' ? 16 : 8) << "bit depth";
        }
        // The picture of this render, not the one before it, which the two
        // Targa types leave under the same name: the panel has been told of
        // this render's image, and shows the picture it asked for then.
        EXPECT_EQ(ShownImage(), image);
        EXPECT_EQ(Says("image size"), "160 \xC3\x97 120 pixels");
        pictures.push_back(PictureOnScreen());
    }
    // Every type's picture on the screen is the PNG's, as near as the type
    // keeps it.
    const QImage& png = pictures.back();
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(cases[i].label);
        EXPECT_LE(LargestDifference(pictures[i], png), cases[i].fromPng);
    }

    // Alpha: the PNG's colour type (its 26th byte) goes from RGB (2) to RGB
    // with alpha (6).
    EXPECT_EQ(static_cast<int>(testing_support::ReadFile(FolderOf(scene) + "/ball.png").at(25)), 2);
    Click(Alpha());
    Captured([&] { RenderToTheEnd(); });
    ASSERT_EQ(App().runner->exitStatus, 0);
    EXPECT_EQ(static_cast<int>(testing_support::ReadFile(FolderOf(scene) + "/ball.png").at(25)), 6);
}

TEST_F(MorePanelWithPovRay, AFourFrameAnimationWritesFourImagesSaysFrameFourOfFourAndShowsTheLast)
{
    std::string scene = Scene("animation/ball.pov", Ball);
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "160x120");
    OpenThePanel();
    Type(Text("first frame control"), "1");
    Type(Text("last frame control"), "4");
    auto output = Captured([&] { RenderToTheEnd(); });
    ASSERT_EQ(App().runner->exitStatus, 0) << output.err;
    for (const char* leaf : { "ball1.png", "ball2.png", "ball3.png", "ball4.png" })
        EXPECT_TRUE(testing_support::Exists(FolderOf(scene) + "/" + leaf)) << leaf;
    EXPECT_EQ(ShownImage(), FolderOf(scene) + "/ball4.png");
    EXPECT_EQ(Says("render status"), "Frame 4 of 4");
    EXPECT_EQ(Says("image name"), "ball4.png");

    // Frames that make no animation are said, and nothing starts.
    Type(Text("last frame control"), "x");
    Captured([&] {
        ClickForAnAlert(Button("render button"));
        std::optional<std::string> shown = AlertText();
        ASSERT_TRUE(shown.has_value());
        EXPECT_NE(shown->find("Leave both empty to render a still image."), std::string::npos) << *shown;
        AnswerAlert("Ok");
        ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
    });
    EXPECT_EQ(LabelOf(Button("render button")), "Render");
}

TEST_F(MorePanelWithPovRay, AnAnimationsProgressLineRunsOnceOverAllItsFramesAsThePanelCountsThem)
{
    std::string scene = Scene("animation/glass.pov", testing_support::GlassScene);
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "480x360");
    OpenThePanel();
    Type(Text("first frame control"), "1");
    Type(Text("last frame control"), "4");
    BButton* render = Button("render button");
    std::vector<float> widths;
    std::vector<std::string> frames;
    Captured([&] {
        Click(render);
        // Watch the line and the panel while POV-Ray renders.
        while (LabelOf(render) == "Stop!") {
            float width = -1;
            {
                WindowLock lock(Window());
                BView* line = Window()->FindView("render progress");
                if (!line->IsHidden())
                    width = line->Frame().Width();
            }
            if (width >= 0 && (widths.empty() || width != widths.back()))
                widths.push_back(width);
            std::string said = Says("render status");
            if (!said.empty() && (frames.empty() || said != frames.back()))
                frames.push_back(said);
            snooze(2000);
        }
    });
    ASSERT_EQ(App().runner->exitStatus, 0);
    // Never back to the start at a new frame.
    ASSERT_GE(widths.size(), 2u);
    for (size_t i = 1; i < widths.size(); ++i)
        EXPECT_GT(widths[i], widths[i - 1]) << i;
    // The frames counted up, in order, to the last.
    ASSERT_FALSE(frames.empty());
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_LT(frames[i - 1], frames[i]);
    for (const std::string& said : frames)
        EXPECT_EQ(said.substr(0, 6) + said.substr(7), "Frame  of 4") << said;
    WaitUntilHandled(Window());
    EXPECT_EQ(Says("render status"), "Frame 4 of 4");
}

TEST_F(MorePanelWithPovRay, TheUsersOwnOptionsReachPovRayAndWhatItWouldRefuseIsSaidFirst)
{
    // A path with a blank, quoted, as one word; from the scene's folder,
    // where POV-Ray runs (the user's words go as they stand, and POV-Ray
    // reads no byte outside ASCII in a path, which a user's folders may
    // hold).
    Scene("my includes/colour.inc", "#declare Colour = rgb <1, 0.5, 0>;\n");
    std::string scene = Scene("options/ball.pov", "#version 3.7;\ncamera { location -3*z look_at 0 }\n"
                                                   "sphere { 0, 1 pigment { Colour } }\n");
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "160x120");
    OpenThePanel();
    Type(Text("options control"), "+HI\"../my includes/colour.inc\"  -V");
    auto output = Captured([&] { RenderToTheEnd(); });
    EXPECT_EQ(App().runner->exitStatus, 0) << output.err << App().runner->GetConsoleTail();
    EXPECT_FALSE(AnyAlertShown());

    // Said before POV-Ray starts, named as typed.
    Type(Text("options control"), "+Zgarbage");
    Captured([&] {
        ClickForAnAlert(Button("render button"));
        std::optional<std::string> shown = AlertText();
        ASSERT_TRUE(shown.has_value());
        EXPECT_NE(shown->find("POV-Ray 3.7 does not take the option +Zgarbage"), std::string::npos) << *shown;
        AnswerAlert("Ok");
        ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
    });
    WaitUntilHandled(Window());
    EXPECT_EQ(Says("render status"), "Last render failed.");
}

TEST_F(MorePanelWithPovRay, ThePictureOpenImageAndTheFramesFollowTheUsersOwnOptions)
{
    testing_support::PrivateDesktop desktop(settings.ConfigFolder());
    StandIn opener("xdg-open");
    std::string scene = Scene("options à moi/ball.pov", Ball);
    std::string out = FolderOf(scene) + "/../mes images";
    std::filesystem::create_directories(out);
    Captured([&] { Open({ scene }); });
    Choose(Field("size control"), "160x120");
    OpenThePanel();
    Type(Text("options control"), "+KFI1 +KFF12 +SF3 +EF5 \"+O" + out + "/named\"");
    auto output = Captured([&] { RenderToTheEnd(); });
    ASSERT_EQ(App().runner->exitStatus, 0) << output.err << App().runner->GetConsoleTail();
    std::string image = out + "/named05.png";
    EXPECT_EQ(ShownImage(), image);
    EXPECT_EQ(Says("render status"), "Frame 3 of 3");
    EXPECT_EQ(Says("image name"), "named05.png");
    Click(Button("open image button"));
    testing_support::WaitUntil([&] { return opener.Record().size() == 3; });
    EXPECT_EQ(opener.Record()[2], image);

    // Options that ask for no image leave the picture of the last one, and
    // say that nothing is missing.
    Type(Text("options control"), "-F");
    Captured([&] { RenderToTheEnd(); });
    ASSERT_EQ(App().runner->exitStatus, 0);
    WaitUntilHandled(Window());
    EXPECT_EQ(Says("render status"), "No image: the options write none.");
    EXPECT_EQ(Says("image name"), "named05.png");
}

TEST_F(MorePanelWithPovRay, AnIniSceneRendersAsPovRayRendersItAndEditOpensTheIni)
{
    testing_support::PrivateDesktop desktop(settings.ConfigFolder());
    StandIn opener("xdg-open");
    std::string ini = Scene("horloge d'été/clockd.ini",
        testing_support::ReadFile("/usr/share/doc/povray/examples/animations/clockd/clockd.ini"));
    Scene("horloge d'été/clockd.pov",
        testing_support::ReadFile("/usr/share/doc/povray/examples/animations/clockd/clockd.pov"));
    Captured([&] { Open({ ini }); });
    Choose(Field("size control"), "160x120");
    OpenThePanel();
    Type(Text("options control"), "+SF19");
    auto output = Captured([&] { RenderToTheEnd(); });
    ASSERT_EQ(App().runner->exitStatus, 0) << output.err << App().runner->GetConsoleTail();
    EXPECT_FALSE(AnyAlertShown());
    EXPECT_EQ(ShownImage(), FolderOf(ini) + "/clockd20.png");
    EXPECT_EQ(Says("render status"), "Frame 2 of 2");
    EXPECT_TRUE(testing_support::Exists(FolderOf(ini) + "/clockd19.png"));

    opener.ForgetRecord();
    Click(Button("edit button"));
    testing_support::WaitUntil([&] { return opener.Record().size() == 3; });
    EXPECT_EQ(opener.Record()[2], ini);
}

namespace {

// The stand-in records the exact command line.
class MorePanelCommandLine : public MorePanel {
protected:
    StandIn povray { "povray" };
};

}

TEST_F(MorePanelCommandLine, UntouchedItAddsNothingAndEveryChoiceSurvivesARestart)
{
    Start();
    std::string scene = Scene("scenes/glass.pov");
    std::string folder = FolderOf(scene);
    Open({ scene });
    BRect closed = Window()->Frame();
    Captured([&] { RenderToTheEnd(); });
    EXPECT_EQ(testing_support::AsPovRayReadsThem(testing_support::WithRunNumbersHidden(povray.Record())),
        std::vector<std::string>({ folder, povray.Path(), "+I" + scene, "+W16", "+H16", "+Q9", "+A0.300000", "-P",
            "-D", "+B", testing_support::RunsFatalArgument(), "+L" + folder, "+FN" }));

    // Every choice of the panel.
    OpenThePanel();
    EXPECT_EQ(Window()->Frame().Height(), closed.Height() + 200);
    std::string output = settings.HomeFolder() + "/my \"renders\"";
    ASSERT_EQ(mkdir(output.c_str(), 0700), 0);
    Choose(Field("format control"), "Radiance HDR");
    Click(Alpha());
    Choose(Field("threads control"), "1");
    Type(Text("first frame control"), "2");
    Type(Text("last frame control"), "5");
    ChooseOutputFolder(output);
    Type(Text("options control"), "+HI\"/my includes/a.inc\" -V");
    // The folder as POV-Ray reads it (in single quotes, as it holds double
    // ones).
    const std::vector<std::string> chosen = { "+FH", "+UA", "+O" + output + "/", "+WT1", "+KFI2", "+KFF5",
        "+HI\"/my includes/a.inc\"", "-V" };
    auto ranWith = [&] {
        povray.ForgetRecord();
        Captured([&] { RenderToTheEnd(); });
        std::vector<std::string> record
            = testing_support::AsPovRayReadsThem(testing_support::WithRunNumbersHidden(povray.Record()));
        // From the format, which the chosen one replaces, on: the choices in
        // their order after the twelve.
        return record.size() > 12 ? std::vector<std::string>(record.begin() + 12, record.end()) : record;
    };
    std::vector<std::string> first = ranWith();
    EXPECT_EQ(first, chosen);
    BRect open = Window()->Frame();

    // Closed and started again: the panel open, the window as tall, every
    // control as it was left, and the same command line.
    program->CloseWindow();
    program.reset();
    Start();
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(Window()->Frame(), open);
    EXPECT_EQ(Marked(Window(), Menu("format control")), "Radiance HDR");
    EXPECT_EQ(Marked(Window(), Menu("threads control")), "1");
    EXPECT_EQ(Marked(Window(), Menu("folder control")), output);
    {
        WindowLock lock(Window());
        EXPECT_EQ(Alpha()->Value(), 1);
        EXPECT_STREQ(Text("first frame control")->Text(), "2");
        EXPECT_STREQ(Text("last frame control")->Text(), "5");
        EXPECT_STREQ(Text("options control")->Text(), "+HI\"/my includes/a.inc\" -V");
    }
    Open({ scene });
    EXPECT_EQ(ranWith(), first);

    // Less... closes the panel and the window loses the height; so it
    // starts next time.
    Click(MoreButton());
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Window()->Frame().Height(), open.Height() - 200);
    program->CloseWindow();
    program.reset();
    Start();
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Window()->Frame().Height(), open.Height() - 200);
}

TEST_F(MorePanelCommandLine, EveryControlOfThePanelIsNamedAndReachedWithTab)
{
    Start();
    OpenThePanel();
    Window()->Sync();
    // The panel's controls come between the menus above and the buttons
    // below, in the order they are seen; the picture and Open Image join
    // once there is an image.
    EXPECT_EQ(TabOrder(Window()), std::vector<std::string>({ "POV-Ray File:", "Image Size:", "Image Quality:", "Anti-Aliasing:",
                           "Display:", "Format:", "Alpha", "Threads:", "First Frame:", "Last Frame:", "Folder:",
                           "Options:", "Render on:", "Less...", "Render", "Edit" }));
}

TEST_F(MorePanelCommandLine, TheFolderDialogSaysWhatItChoosesAndChoosesFolders)
{
    Start();
    OpenThePanel();
    Choose(Field("folder control"), "Choose Folder...");
    QString title;
    bool folders = false;
    ASSERT_TRUE(Eventually([&] {
        OnDisplay([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                    title = dialog->windowTitle();
                    folders = dialog->fileMode() == QFileDialog::Directory;
                }
            }
        });
        return !title.isEmpty();
    }));
    EXPECT_EQ(title.toStdString(), "Choose Output Folder");
    EXPECT_TRUE(folders);
    // The folder in force stays marked while the dialog is up.
    EXPECT_EQ(Marked(Window(), Menu("folder control")), "Beside the scene");
}
