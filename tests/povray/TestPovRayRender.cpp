// What a run of options makes POV-Ray 3.7 render: its frames, the names of
// their images, and the rows and columns of a partial render. The cases'
// outcomes are what the real POV-Ray does with them; TestWithPovRay checks
// the same reading against it, file by file.
#include "povray/PovRayArea.h"
#include "povray/PovRayFrames.h"
#include "povray/PovRayImageName.h"
#include "povray/PovRayWords.h"

#include <gtest/gtest.h>

namespace {

PovRaySettings SettingsOf(const std::string& text)
{
    PovRaySettings settings;
    for (const PovRayWord& word : SplitPovRayWords(text))
        settings.Apply(ReadPovRayOption(word.text));
    return settings;
}

// Every image the run writes, in order.
std::vector<std::string> ImagesOf(const std::string& text)
{
    PovRaySettings settings = SettingsOf(text);
    PovRayFrames frames = FramesOf(settings);
    std::vector<std::string> images;
    for (int32 index = 0; index < frames.Count(); ++index) {
        std::string image = PovRayImageName(settings, frames, frames.Frame(index));
        if (!image.empty())
            images.push_back(image);
    }
    return images;
}

}

TEST(PovRayRender, FramesAndTheirImagesAreThoseTheOptionsGive)
{
    struct Case {
        const char* text;
        std::vector<std::string> images;
    };
    const std::vector<Case> cases = {
        { "+Iball.pov", { "ball.png" } },
        { "+Iball.pov +KFI0 +KFF0", { "ball.png" } },
        { "+Iball.pov +KFI1 +KFF1", { "ball.png" } },
        { "+Iball.pov +KFI2 +KFF2", { "ball2.png" } },
        { "+Iball.pov +KFI1", { "ball1.png" } },
        { "+Iball.pov +KFF3", { "ball1.png", "ball2.png", "ball3.png" } },
        { "+Iball.pov +KFI5 +KFF3", { "ball5.png" } },
        { "+Iball.pov +KFI9 +KFF10", { "ball09.png", "ball10.png" } },
        { "+Iball.pov +KFI1 +KFF12 +SF3 +EF5", { "ball03.png", "ball04.png", "ball05.png" } },
        { "+Iball.pov +KFI1 +KFF12 +SF0.25 +EF0.5", { "ball03.png", "ball04.png", "ball05.png", "ball06.png" } },
        { "+Iball.pov +KFI8 +KFF12 +SF3 +EF5", { "ball08.png" } },
        { "+Iball.pov +KFF6 +STP2", { "ball1.png", "ball3.png", "ball5.png" } },
        // A cyclic animation counts its digits from one past its last frame.
        { "+Iball.pov +KFI1 +KFF9 +KC",
            { "ball01.png", "ball02.png", "ball03.png", "ball04.png", "ball05.png", "ball06.png", "ball07.png",
                "ball08.png", "ball09.png" } },
        // A frame with more digits than the final one runs over the name.
        { "+Iball.pov +KFF4 +SF10", { "bal10.png" } },
        // Later options win, a setting over a switch and back.
        { "+Iball.pov +KFF3 Final_Frame=1 +KFI1", { "ball.png" } },
        { "+Iball.pov Initial_Frame=1 Final_Frame=2 Cyclic_Animation=on -KC", { "ball1.png", "ball2.png" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(ImagesOf(test.text), test.images);
    }
}

TEST(PovRayRender, TheImageIsNamedAfterTheOutputOrTheSceneWithTheTypesExtension)
{
    struct Case {
        const char* text;
        const char* image;
    };
    const std::vector<Case> cases = {
        { "+I/scenes/ball.pov", "/scenes/ball.png" },
        { "", "object.png" },
        { "+Iball.pov +Ox", "x.png" },
        { "+Iball.pov +Ox.png", "x.png" },
        { "+Iball.pov +Ox.PNG", "x.PNG.png" },
        { "+Iball.pov +Ox.jpg", "x.jpg.png" },
        { "+Iball.pov +Ox.", "x.png" },
        { "+Iball.pov +Ox..", "x..png" },
        { "+Iball.pov +O.png", "ball.png" },
        { "+Iball.pov +O/out//dir/", "/out/dir/ball.png" },
        { "+I/scenes/ball.pov +Orenders/", "renders/ball.png" },
        { "+I/scenes/ball.pov Output_File_Name=", "/scenes/ball.png" },
        { "+Ia.b.pov", "a.b.png" },
        { "+Iball.pov +FJ +Ox.png", "x.png.jpg" },
        { "+Iball.pov +FT +Ox.tga", "x.tga" },
        { "+Iball.pov +FC +Ox.TGA", "x.TGA.tga" },
        { "+Iball.pov +FP", "ball.ppm" },
        { "+Iball.pov +FE", "ball.exr" },
        { "+Iball.pov +FH", "ball.hdr" },
        { "+Iball.pov +FB", "ball.bmp" },
        { "+Iball.pov -FN", "" },
        { "+Iball.pov +FN Output_To_File=off", "" },
        // +F with a type turns the file on again.
        { "+Iball.pov Output_To_File=off +FN", "ball.png" },
        { "+Iball.pov +O-", "" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        PovRaySettings settings = SettingsOf(test.text);
        EXPECT_EQ(PovRayImageName(settings, FramesOf(settings), 0), test.image);
    }
}

TEST(PovRayRender, RowsAndColumnsAreRowsOrFractionsAsPovRayReadsThem)
{
    struct Case {
        const char* text;
        PovRayArea area;
    };
    const std::vector<Case> cases = {
        { "", { 1, 24, 1, 32 } },
        { "+SR10 +ER20", { 10, 20, 1, 32 } },
        { "+SR0.5 +ER0.75 +SC0.25", { 13, 18, 9, 32 } },
        { "+ER1", { 1, 24, 1, 32 } },
        { "+ER1.5", { 1, 1, 1, 32 } },
        { "Start_Column=0.99 End_Column=0.5", { 1, 24, 32, 16 } },
        { "+SR30", { 30, 24, 1, 32, "Invalid start column or row" } },
        { "+SR-5", { -5, 24, 1, 32, "Invalid start column or row" } },
        { "+ER30", { 1, 30, 1, 32, "Invalid end column or row" } },
        { "+SR0 +ER0", { 1, 0, 1, 32, "Invalid end column or row" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        PovRayArea area = AreaOf(SettingsOf(test.text), 32, 24);
        EXPECT_EQ(area.top, test.area.top);
        EXPECT_EQ(area.bottom, test.area.bottom);
        EXPECT_EQ(area.left, test.area.left);
        EXPECT_EQ(area.right, test.area.right);
        EXPECT_STREQ(area.refusal ? area.refusal : "", test.area.refusal ? test.area.refusal : "");
    }
    // Of a value kept in single precision, as POV-Ray keeps it: 120 times
    // 0.9f is just below 108, and the last row 107.
    PovRayArea tall = AreaOf(SettingsOf("+SR0.25 +ER0.9"), 32, 120);
    EXPECT_EQ(tall.top, 31);
    EXPECT_EQ(tall.bottom, 107);
    EXPECT_TRUE(AreaOf(SettingsOf("+SR20 +ER10"), 32, 24).Empty());
    EXPECT_TRUE(AreaOf(SettingsOf(""), 32, 24).Whole(32, 24));
}

TEST(PovRayRender, LaterSettingsWinOverEarlierOnesAndListsAddUp)
{
    PovRaySettings first = SettingsOf("+W320 +H240 +KFF8 a.ini Pre_Scene_Command=x +Zz");
    PovRaySettings later = SettingsOf("+W640 b.ini Post_Frame_Command= Post_Scene_Command=y");
    first.Apply(later);
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.height, 240);
    EXPECT_EQ(first.finalFrame, 8);
    EXPECT_EQ(first.iniFiles, std::vector<std::string>({ "a.ini", "b.ini" }));
    // A command of nothing runs nothing.
    EXPECT_EQ(first.shellOuts, std::vector<std::string>({ "Pre_Scene_Command=x", "Post_Scene_Command=y" }));
    ASSERT_EQ(first.refused.size(), 1u);
    EXPECT_EQ(first.refused[0].name, "Zz");
    EXPECT_TRUE(first.Unforeseeable());
    EXPECT_FALSE(SettingsOf("+W320 Declare=X=1").Unforeseeable());
}
