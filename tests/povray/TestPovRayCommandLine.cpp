// A command line as POV-Ray 3.7 reads it: every argument read again as
// option text, the last of each option winning.
#include "povray/PovRayCommandLine.h"
#include "povray/PovRayFrames.h"

#include <gtest/gtest.h>

TEST(PovRayCommandLine, EachArgumentIsReadAsOptionTextAndTheLastOfEachOptionCounts)
{
    PovRaySettings settings = ReadPovRayCommandLine({ "/usr/bin/povray", "+I\"/home/u/Mes scènes/a.pov\"",
        "+W320 +H240", "+w640", "+KFI3", "+KFF9", "+WT2", "-D", "+WT6", "+L'/home/u/my \"includes\"'" });
    EXPECT_EQ(settings.inputFile, "/home/u/Mes scènes/a.pov");
    EXPECT_EQ(settings.width, 640);
    EXPECT_EQ(settings.height, 240);
    EXPECT_EQ(settings.threads, 6);
    EXPECT_EQ(settings.display, false);
    EXPECT_EQ(settings.libraryPaths, std::vector<std::string> { "/home/u/my \"includes\"" });
    PovRayFrames frames = FramesOf(settings);
    EXPECT_TRUE(frames.animation);
    EXPECT_EQ(frames.first, 3);
    EXPECT_EQ(frames.last, 9);
    EXPECT_TRUE(settings.refused.empty());
    EXPECT_FALSE(settings.Unforeseeable());

    // A comment ends an argument's options, not the command line's; the
    // program's own name is no option.
    PovRaySettings commented = ReadPovRayCommandLine({ "my.ini", "+W80 ; +SF3", "+H60" });
    EXPECT_EQ(commented.width, 80);
    EXPECT_EQ(commented.height, 60);
    EXPECT_FALSE(commented.subsetStartFrame.has_value());
    EXPECT_TRUE(commented.iniFiles.empty());

    // An INI file may set anything; a setting of the user's counts as a
    // switch does.
    PovRaySettings ini = ReadPovRayCommandLine({ "povray", "my.ini", "Subset_Start_Frame=3" });
    EXPECT_TRUE(ini.Unforeseeable());
    EXPECT_EQ(ini.subsetStartFrame, 3.0);
}
