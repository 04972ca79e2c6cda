// INI files read as POV-Ray 3.7 reads them: sections, comments, settings
// and switches, its guess at unquoted values with blanks, where it stops,
// and what no reading can foresee. TestWithPovRay renders Debian's own
// sample INI files against the same reading.
#include "povray/PovRayFrames.h"
#include "povray/PovRayImageName.h"
#include "povray/PovRayIni.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::TemporaryFolder;

namespace {

// Each option taken, as "line: argument".
std::vector<std::string> Taken(const PovRayIni& ini)
{
    std::vector<std::string> taken;
    for (const PovRayIniOption& option : ini.options)
        taken.push_back(std::to_string(option.line) + ": " + option.option.Argument().value_or("?"));
    return taken;
}

}

TEST(PovRayIni, OnlyTheOptionsBeforeAnySectionAndThoseOfTheSectionAskedForCount)
{
    const std::string text = "; Persistence Of Vision raytracer sample file.\n"
                             "Input_File_Name=camera2.pov\n"
                             "Output_File_Name=top   # the top\n"
                             "\n"
                             "[Small]\n"
                             "Width=160\n"
                             "[big one]\n"
                             "Width=1024\r\n"
                             "Height=768 ; and its height\r\n"
                             "[Small]\n"
                             "Height=120\n";
    struct Case {
        const char* section;
        std::vector<std::string> taken;
    };
    const std::vector<Case> cases = {
        { "", { "2: Input_File_Name=camera2.pov", "3: Output_File_Name=top" } },
        { "Small",
            { "2: Input_File_Name=camera2.pov", "3: Output_File_Name=top", "6: Width=160", "11: Height=120" } },
        { "BIG ONE",
            { "2: Input_File_Name=camera2.pov", "3: Output_File_Name=top", "8: Width=1024", "9: Height=768" } },
        { "none such", { "2: Input_File_Name=camera2.pov", "3: Output_File_Name=top" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.section);
        PovRayIni ini = ParsePovRayIni(text, test.section);
        EXPECT_FALSE(ini.Refused()) << ini.refusal;
        EXPECT_EQ(Taken(ini), test.taken);
    }
}

TEST(PovRayIni, ValuesSwitchesAndNamesAreReadAsPovRayReadsThem)
{
    struct Case {
        const char* text;
        std::vector<std::string> taken;
    };
    const std::vector<Case> cases = {
        { "Output_File_Name=\"two words\"", { "1: Output_File_Name=\"two words\"" } },
        { "  Output_File_Name = spaced  ;x", { "1: Output_File_Name=spaced" } },
        // An unquoted value with a blank: POV-Ray guesses it goes on to the
        // end of the line or a comment, blanks before it and all...
        { "Output_File_Name=my image.png ; it", { "1: Output_File_Name=\"my image.png \"" } },
        // ...unless a switch follows, or a key without its first letter.
        { "Output_File_Name=a +W3", { "1: Output_File_Name=a" } },
        { "Output_File_Name=a Width=3", { "1: Output_File_Name=\"a Width=3\"" } },
        { "Output_File_Name=a XWidth=3", { "1: Output_File_Name=a" } },
        // Commas give more values, the last one winning.
        { "Output_File_Name=a,b", { "1: Output_File_Name=a", "1: Output_File_Name=b" } },
        { "Library_Path=/a, \"/b c\"", { "1: Library_Path=/a", "1: Library_Path=\"/b c\"" } },
        // One setting a line: the rest is passed over. Switches go on.
        { "Input_File_Name=ball.pov +Ofoo", { "1: Input_File_Name=ball.pov" } },
        { "+w200 +H200 -d +O\"quoted name\"", { "1: +W200", "1: +H200", "1: -D", "1: +O\"quoted name\"" } },
        // Names standing alone: a scene, a further INI file, quoted or not.
        { "ball.pov\nmore.ini\n\"my more.ini\"", { "1: ball.pov", "2: more.ini", "3: \"my more.ini\"" } },
        // A command is taken as it stands, quotes and all, up to a comment.
        { "Pre_Scene_Command=touch \"a b\" ; why", { "1: Pre_Scene_Command='touch \"a b\" '" } },
        { "[sec] Width=5", {} },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        PovRayIni ini = ParsePovRayIni(test.text, "");
        EXPECT_FALSE(ini.Refused()) << ini.refusal;
        EXPECT_EQ(Taken(ini), test.taken);
    }
    // The rest of a section's line is read when the section is taken.
    EXPECT_EQ(Taken(ParsePovRayIni("[sec] Width=5", "sec")), std::vector<std::string>({ "1: Width=5" }));
}

TEST(PovRayIni, PovRayStopsAtTheFirstLineItRefuses)
{
    struct Case {
        const char* text;
        int32 line;
    };
    const std::vector<Case> cases = {
        { "Width=5\nFoo=3\nHeight=4", 2 },
        { "Width=5\nWidth=abc", 2 },
        { "Width=5\nWidth 5", 0 },
        { "Width=5\n\n+Zfoo", 3 },
        { "Output_File_Type=x", 1 },
        { "Width=", 1 },
        // POV-Ray has read the "." before it reads the name: "/n.ini" is
        // no refusal, but a further INI file it will not find.
        { "./n.ini", 0 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        PovRayIni ini = ParsePovRayIni(test.text, "");
        EXPECT_EQ(ini.refusedLine, test.line) << ini.refusal;
        EXPECT_EQ(ini.Refused(), test.line != 0);
    }
    PovRayIni stopped = ParsePovRayIni("Width=5\nFoo=3\nHeight=4", "");
    EXPECT_EQ(stopped.refusal, "POV-Ray knows no option Foo.");
    EXPECT_EQ(stopped.settings.width, 5);
    EXPECT_FALSE(stopped.settings.height);
    EXPECT_EQ(ParsePovRayIni("./n.ini", "").settings.iniFiles, std::vector<std::string>({ "/n.ini" }));
    EXPECT_EQ(ParsePovRayIni("Width 5", "").settings.iniFiles, std::vector<std::string>({ "Width 5" }));
}

TEST(PovRayIni, FurtherInisAndCommandsAreWhatCannotBeForeseen)
{
    // An option POV-Ray no longer uses is passed over in an INI file.
    PovRayIni plain = ParsePovRayIni("Width=5\nFatal_Error_Command=\nFatal_Error_Return=I\nBuffer_Output=on\n", "");
    EXPECT_FALSE(plain.Refused()) << plain.refusal;
    EXPECT_FALSE(plain.settings.Unforeseeable());
    PovRayIni nested = ParsePovRayIni("Include_Ini=more\nother.ini[x]\n", "");
    EXPECT_EQ(nested.settings.iniFiles, std::vector<std::string>({ "more", "other.ini[x]" }));
    EXPECT_TRUE(nested.settings.Unforeseeable());
    PovRayIni commands = ParsePovRayIni("Pre_Frame_Command=pkzip -vb %p%s %o    ;;Test\n", "");
    EXPECT_EQ(commands.settings.shellOuts, std::vector<std::string>({ "Pre_Frame_Command=pkzip -vb %p%s %o    " }));
    EXPECT_TRUE(commands.settings.Unforeseeable());
}

TEST(PovRayIni, AFileIsReadWithItsSectionAndItsSceneIsFoundBesideIt)
{
    TemporaryFolder root;
    std::string folder = root / "Mes scènes/animation été";
    std::filesystem::create_directories(folder);
    testing_support::WriteFile(folder + "/clock.ini",
        "Input_File_Name=clock.pov\nInitial_Frame=1\nFinal_Frame=20\n[half]\nSubset_End_Frame=0.5\n");
    PovRayIni ini = ReadPovRayIni(folder + "/clock.ini[HALF]");
    ASSERT_EQ(ini.status, B_OK);
    EXPECT_EQ(ini.file, folder + "/clock.ini");
    EXPECT_EQ(ini.section, "HALF");
    EXPECT_EQ(ini.scene, folder + "/clock.pov");
    PovRayFrames frames = FramesOf(ini.settings);
    EXPECT_EQ(frames.Count(), 10);
    EXPECT_EQ(PovRayImageName(ini.settings, frames, frames.last), "clock10.png");

    testing_support::WriteFile(folder + "/absolute.ini", "Input_File_Name=/elsewhere/x.pov\n");
    EXPECT_EQ(ReadPovRayIni(folder + "/absolute.ini").scene, "/elsewhere/x.pov");
    testing_support::WriteFile(folder + "/none.ini", "Width=3\n");
    EXPECT_EQ(ReadPovRayIni(folder + "/none.ini").scene, "");

    EXPECT_EQ(ReadPovRayIni(folder + "/missing.ini").status, B_ENTRY_NOT_FOUND);
    EXPECT_EQ(ReadPovRayIni(folder + "/clock.ini[open").status, B_BAD_VALUE);
    EXPECT_NE(ReadPovRayIni(folder).status, B_OK);
}
