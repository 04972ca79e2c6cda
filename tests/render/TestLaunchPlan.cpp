// What a render is planned to be from the window's arguments, the user's
// words and an INI scene: POV-Ray's command line, where the image and the
// error file go, the frames and rows, and what is refused here or on a
// cluster. What POV-Ray really does with the same options is held against
// these in TestUsersOptions (here) and TestClusterOptions (on a cluster).
#include "render/LaunchPlan.h"

#include <gtest/gtest.h>

namespace {

// The window's arguments before anything is chosen, in the same twelve positions that ChoicesFor
// fills. For an INI scene the two lists are compared position by position: an entry for size,
// quality, anti-aliasing or type that equals its default is left out, so that the INI's value
// stands. A change to the order here has to be made in ChoicesFor too.
const std::vector<std::string> Defaults = { "povray", "", "+W16", "+H16", "+Q9", "+A0.300000", "-P", "-D", "+B",
    "+GFpovrayfatal.txt", "", "+FN" };

// The runner's arguments for /s/ball.pov at 32 by 24, and then further ones.
LaunchChoices ChoicesFor(const std::string& words, const std::vector<std::string>& further = {})
{
    // Size 32 by 24 differs from the 16 by 16 of Defaults, so these choices count as made by the
    // user unless a test sets them back.
    LaunchChoices choices;
    // The tests reach into this list by index: 1 is the input, 2 and 3 the size, 5 the
    // anti-aliasing, 10 the library folder and 11 the file type. Moving an entry breaks them
    // without any compile error.
    choices.arguments = { "povray", "+I/s/ball.pov", "+W32", "+H24", "+Q9", "+A0.300000", "-P", "-D", "+B",
        "+GF.povrayfatal-1-1.txt", "+L/s", "+FN" };
    // Further arguments start at index 12, behind the fixed ones and ahead of the user's words,
    // which PlanLaunch appends last.
    choices.arguments.insert(choices.arguments.end(), further.begin(), further.end());
    choices.defaults = Defaults;
    choices.words = SplitPovRayWords(words);
    choices.scene = "/s/ball.pov";
    choices.folder = "/s";
    return choices;
}

// The arguments after the runner's twelve.
std::vector<std::string> Tail(const LaunchPlan& plan)
{
    // Holds only for plans that keep all twelve arguments. A plan for an INI scene can be shorter,
    // seven arguments in one test below, and the start of the range would then lie beyond its end.
    return std::vector<std::string>(plan.arguments.begin() + 12, plan.arguments.end());
}

}

TEST(LaunchPlan, TheDefaultCommandLineStaysTheTwelveArguments)
{
    LaunchChoices choices = ChoicesFor("");
    LaunchPlan plan = PlanLaunch(choices);
    // With no words to append, the plan has to hand the list through unchanged, so the indices
    // below are those of ChoicesFor: the input at 1 and the library folder at 10.
    EXPECT_EQ(plan.arguments, choices.arguments);
    EXPECT_EQ(plan.folder, "/s");
    EXPECT_EQ(plan.inputArgument, 1);
    EXPECT_EQ(plan.libraryArgument, 10);
    // -1 says that no argument stands for an output folder chosen in the panel; the image then
    // goes beside the scene.
    EXPECT_EQ(plan.outputFolderArgument, -1);
    EXPECT_EQ(plan.imageFile, "/s/ball.png");
    EXPECT_EQ(plan.imageFolder, "/s");
    EXPECT_EQ(plan.imageFolderKind, ImageFolderKind::SceneFolder);
    // The state file takes the image's name with the extension replaced: ball.png gives
    // ball.pov-state. A still has one, without a frame number.
    EXPECT_EQ(plan.stateFiles, std::vector<std::string>({ "/s/ball.pov-state" }));
    EXPECT_FALSE(plan.frames.animation);
    EXPECT_EQ(plan.width, 32);
    EXPECT_EQ(plan.height, 24);
    EXPECT_TRUE(plan.area.Whole(32, 24));
    EXPECT_EQ(plan.refusal, "");
    EXPECT_EQ(plan.clusterRefusal, "");
    EXPECT_TRUE(plan.garbled.empty());
}

TEST(LaunchPlan, TheUsersWordsDecideTheImageItsFolderFramesAndRows)
{
    struct Case {
        const char* words;
        // What PlanLaunch appends for the words, which is not always what was typed: quotes around
        // a whole option move to its value, so "+O/out dir/x.png" in quotes becomes +O"/out
        // dir/x.png".
        std::vector<std::string> tail;
        std::string image;   // of the still, or the last frame
        std::string folder;  // where the image and the error file go
        std::string outputName;
        int32 frames;
    };
    // Frame numbers are padded to the digits of the final frame, not of the last one rendered.
    // With +KFF12 +SF3 +EF5 the frames are 3, 4 and 5, three in all, and the last image is
    // ball05.png because 12 has two digits. With +KFF6 +STP2 they are 1, 3 and 5, so the last is
    // ball5.png and no frame 6 exists.
    const std::vector<Case> cases = {
        { "\"+O/out dir/x.png\"", { "+O\"/out dir/x.png\"" }, "/out dir/x.png", "/out dir", "x.png", 1 },
        { "+O\"/out dir/\"", { "+O\"/out dir/\"" }, "/out dir/ball.png", "/out dir", "", 1 },
        // Unquoted, the blank ends the option: a name, then a library folder.
        { "+O/out dir/", { "+O/out", "dir/" }, "/out.png", "/", "out", 1 },
        { "+O../renders/", { "+O../renders/" }, "/s/../renders/ball.png", "/s/../renders", "", 1 },
        { "+Onamed", { "+Onamed" }, "/s/named.png", "/s", "named", 1 },
        { "Output_File_Name=\"/out dir/named.png\"", { "Output_File_Name=\"/out dir/named.png\"" },
            "/out dir/named.png", "/out dir", "named.png", 1 },
        { "Output_File_Name=", { "Output_File_Name=" }, "/s/ball.png", "/s", "", 1 },
        { "+FN16", { "+FN16" }, "/s/ball.png", "/s", "", 1 },
        { "+FJ", { "+FJ" }, "/s/ball.jpg", "/s", "", 1 },
        { "+KFI1 +KFF4", { "+KFI1", "+KFF4" }, "/s/ball4.png", "/s", "", 4 },
        { "+KFI1 +KFF12 +SF3 +EF5", { "+KFI1", "+KFF12", "+SF3", "+EF5" }, "/s/ball05.png", "/s", "", 3 },
        { "+KFI1 +KFF3 +O/o/", { "+KFI1", "+KFF3", "+O/o/" }, "/o/ball3.png", "/o", "", 3 },
        { "+KFF6 +STP2", { "+KFF6", "+STP2" }, "/s/ball5.png", "/s", "", 3 },
        // No image: the error file goes where POV-Ray runs, or into the
        // folder of the name it was given.
        { "-F", { "-F" }, "", "/s", "", 1 },
        { "Output_To_File=off +O/o/x", { "Output_To_File=off", "+O/o/x" }, "", "/o", "", 1 },
        { "+O-", { "+O-" }, "", "/s", "", 1 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.words);
        LaunchPlan plan = PlanLaunch(ChoicesFor(test.words));
        EXPECT_EQ(Tail(plan), test.tail);
        EXPECT_EQ(plan.imageFile, test.image);
        EXPECT_EQ(plan.imageFolder, test.folder);
        // The kind follows from the folder in this table: /s is the scene's own, and everything
        // else came from a name in the words. /s/../renders counts as named although it is written
        // relative to the scene.
        EXPECT_EQ(plan.imageFolderKind, test.folder == "/s" ? ImageFolderKind::SceneFolder : ImageFolderKind::NamedFolder);
        EXPECT_EQ(plan.outputName, test.outputName);
        EXPECT_EQ(plan.frames.Count(), test.frames);
        EXPECT_EQ(plan.refusal, "");
        // State files are tied to images: none when output is off, otherwise one for each frame to
        // be rendered, so +SF3 +EF5 gives three rather than twelve.
        EXPECT_EQ(plan.stateFiles.size(), test.image.empty() ? 0u : static_cast<size_t>(test.frames));
    }
    // Each frame has its render state, named after its image.
    LaunchPlan frames = PlanLaunch(ChoicesFor("+KFI9 +KFF10 +Ox.PNG"));
    // The upper-case .PNG is kept as part of the name, so the number and a second extension follow
    // it: x.PNG09.png. The 9 gets its leading zero from the final frame, 10.
    EXPECT_EQ(frames.stateFiles, std::vector<std::string>({ "/s/x.PNG09.pov-state", "/s/x.PNG10.pov-state" }));
    EXPECT_EQ(frames.ImageOf(9), "/s/x.PNG09.png");

    LaunchPlan rows = PlanLaunch(ChoicesFor("+H240 +SR50 +ER150"));
    // The typed +H240 comes after the window's +H24, and the later one counts. Rows 50 to 150 fit
    // only the taller image.
    EXPECT_EQ(rows.height, 240);
    EXPECT_EQ(rows.area.top, 50);
    EXPECT_EQ(rows.area.bottom, 150);
}

TEST(LaunchPlan, ThePanelsFolderIsNamedAsItsOwnAndTheUsersOutputWinsOverIt)
{
    LaunchChoices choices = ChoicesFor("", { "+O/chosen/" });
    // The index of +O/chosen/, the first argument after the fixed twelve. It tells PlanLaunch that
    // this +O is the panel's, which is what separates ChosenFolder from NamedFolder.
    choices.outputFolderArgument = 12;
    choices.outputFolder = "/chosen";
    LaunchPlan plan = PlanLaunch(choices);
    EXPECT_EQ(plan.outputFolderArgument, 12);
    EXPECT_EQ(plan.imageFile, "/chosen/ball.png");
    EXPECT_EQ(plan.imageFolderKind, ImageFolderKind::ChosenFolder);

    // The panel's +O is still in the arguments at index 12. The typed one is appended behind it
    // and so decides both the image and the kind of folder.
    choices.words = SplitPovRayWords("+O/mine/x.png");
    plan = PlanLaunch(choices);
    EXPECT_EQ(plan.imageFile, "/mine/x.png");
    EXPECT_EQ(plan.imageFolderKind, ImageFolderKind::NamedFolder);
}

TEST(LaunchPlan, WhatPovRayWouldRefuseOrNotRenderIsRefusedNamedAsTyped)
{
    struct Case {
        const char* words;
        std::string refusal;  // its start
    };
    // The message repeats the word with the quotes it was typed with, as for 'Width=abc'. When
    // several words are at fault the first is named: +W80 is fine, so +Zz is reported and -h is
    // not reached.
    const std::vector<Case> cases = {
        { "+Zgarbage", "POV-Ray 3.7 does not take the option +Zgarbage: POV-Ray knows no option +Zgarbage." },
        { "'Width=abc'", "POV-Ray 3.7 does not take the option 'Width=abc': Width needs a whole number" },
        { "--help", "The option --help asks POV-Ray for its usage text, not for a render." },
        { "-?", "The option -? asks POV-Ray for its usage text" },
        { "--version", "The option --version asks POV-Ray for its version" },
        { "--benchmark", "The option --benchmark starts POV-Ray's own benchmark instead of the scene." },
        { "+GF\"my fatal.txt\"", "The option +GF\"my fatal.txt\" names POV-Ray's error file" },
        { "Fatal_File=x.txt", "The option Fatal_File=x.txt names POV-Ray's error file" },
        { "+W80 +Zz -h", "POV-Ray 3.7 does not take the option +Zz" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.words);
        LaunchPlan plan = PlanLaunch(ChoicesFor(test.words));
        // rfind with position 0 can match only at the start, so this checks a prefix. If there is
        // no refusal at all it returns npos and the check fails.
        EXPECT_EQ(plan.refusal.rfind(test.refusal, 0), 0u) << plan.refusal;
    }
    // A word that holds both kinds of quote cannot be said to POV-Ray.
    LaunchChoices both = ChoicesFor("");
    // Built by hand as a pair: the value with its quotes resolved, then the word as typed. The
    // refusal has to quote the second.
    both.words = { { "+HIit's \"both\".inc", "+HI\"it's \\\"both\\\".inc\"" } };
    EXPECT_EQ(PlanLaunch(both).refusal.rfind("The option +HI\"it's \\\"both\\\".inc\" cannot be given to POV-Ray", 0), 0u);
    // An INI of the user's is POV-Ray's to read, here.
    EXPECT_EQ(PlanLaunch(ChoicesFor("my.ini Pre_Scene_Command=ls")).refusal, "");
}

TEST(LaunchPlan, WhatAClusterCouldNotHonourIsRefusedForItNamedAsTyped)
{
    struct Case {
        const char* words;
        // An empty text means that the cluster accepts the words.
        std::string refusal;  // its start
    };
    // The image is 24 rows high, so +SR30 starts beyond it and gets POV-Ray's own message, while
    // +SR20 +ER10 lies inside it but ends before it starts. The last rows of the table show that
    // only the final setting counts: +STP2 followed by +STP1 is accepted.
    const std::vector<Case> cases = {
        { "\"my settings.ini\"", "The option \"my settings.ini\" cannot be honoured on a cluster: the INI file it names" },
        { "Include_Ini=a.ini", "The option Include_Ini=a.ini cannot be honoured on a cluster" },
        { "Pre_Frame_Command=touch", "The option Pre_Frame_Command=touch cannot be honoured on a cluster: it runs a command" },
        { "-F", "The option -F cannot be honoured on a cluster: the job's tasks hand back" },
        { "Output_To_File=off", "The option Output_To_File=off cannot be honoured on a cluster" },
        { "+O-", "The option +O- cannot be honoured on a cluster" },
        { "+C", "The option +C cannot be honoured on a cluster: no task can go on" },
        { "Continue_Trace=yes", "The option Continue_Trace=yes cannot be honoured on a cluster" },
        { "+Iother.pov", "The option +Iother.pov cannot be honoured on a cluster: the job renders the scene chosen" },
        { "other.pov", "The option other.pov cannot be honoured on a cluster" },
        { "+KFF6 +STP2", "The option +STP2 cannot be honoured on a cluster: the job splits the frames" },
        { "+SR30", "POV-Ray refuses the rows and columns +SR30 of an image 32 by 24 pixels: \"Invalid start column or row\"." },
        { "+SR20 +ER10", "The rows and columns +SR20 +ER10 leave nothing of the image to render." },
        // Turned off, and on again: an image after all.
        { "-F +FN", "" },
        { "+KFF6 +STP2 +STP1", "" },
        { "+SR10 +ER20 +SC5", "" },
        { "-C +D", "" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.words);
        LaunchPlan plan = PlanLaunch(ChoicesFor(test.words));
        // None of these stops a render on this machine; the objection belongs in clusterRefusal
        // alone.
        EXPECT_EQ(plan.refusal, "");
        // An empty prefix matches every text, so the accepted cases need an exact comparison or
        // they could never fail.
        if (test.refusal.empty())
            EXPECT_EQ(plan.clusterRefusal, "");
        else
            EXPECT_EQ(plan.clusterRefusal.rfind(test.refusal, 0), 0u) << plan.clusterRefusal;
    }
}

TEST(LaunchPlan, NamesPovRayWouldGarbleAreNotedWhereTheyStand)
{
    // The words start at index 12: -V is 12, +O is 13, +L is 14 and +HI is 15. Only the two with a
    // letter outside ASCII are to be noted.
    LaunchPlan plan = PlanLaunch(ChoicesFor("-V +O\"/home/Jürgen/Bilder/x.png\" +L../Stücke/ +HIa.inc"));
    // ASSERT rather than EXPECT, because the entries are indexed next and a shorter list would be
    // read past its end.
    ASSERT_EQ(plan.garbled.size(), 2u);
    EXPECT_EQ(plan.garbled[0].argument, 13);
    EXPECT_EQ(plan.garbled[0].path, "/home/Jürgen/Bilder/x.png");
    EXPECT_EQ(plan.garbled[0].typed, "+O\"/home/Jürgen/Bilder/x.png\"");
    EXPECT_EQ(plan.garbled[1].argument, 14);
    // The path is noted as resolved against the scene's folder and without its closing slash,
    // whereas typed keeps the user's own spelling.
    EXPECT_EQ(plan.garbled[1].path, "/s/../Stücke");
    EXPECT_EQ(plan.imageFile, "/home/Jürgen/Bilder/x.png");
    // One that a later option set again is not in force.
    EXPECT_TRUE(PlanLaunch(ChoicesFor("+O/Jürgen/x.png +Oplain.png")).garbled.empty());
}

namespace {

// Turns the choices for ball.pov into those for an INI scene. Size and library folder stay as
// ChoicesFor set them, so a test that wants an untouched window must reset the size itself.
LaunchChoices IniChoices(const std::string& iniText, const std::string& words = "")
{
    LaunchChoices choices = ChoicesFor(words);
    choices.arguments[1] = "+I/s/clock.ini";
    choices.scene = "/s/clock.ini";
    choices.ini = ParsePovRayIni(iniText, "");
    // The text is parsed from memory, so the file it stands for is set by hand afterwards.
    choices.ini->file = "/s/clock.ini";
    return choices;
}

}

TEST(LaunchPlan, AnIniSceneIsReadAsPovRayReadsItWithTheWindowsChoicesAfterIt)
{
    const std::string ini = "Input_File_Name=clock.pov\nInitial_Frame=1\nFinal_Frame=20\nCyclic_Animation=on\n"
                            "Width=320\nHeight=240\nAntialias=off\nOutput_File_Type=J\n";
    // Untouched, the window's size, quality, anti-aliasing and type are a
    // first start's, and the INI's stand.
    LaunchChoices untouched = IniChoices(ini);
    // These two match Defaults again. With 32 and 24 left in place the window would override the
    // INI's 320 by 240.
    untouched.arguments[2] = "+W16";
    untouched.arguments[3] = "+H16";
    LaunchPlan plan = PlanLaunch(untouched);
    // Five arguments are gone: width, height, quality, anti-aliasing and type. -P, -D and +B stay
    // although they equal their defaults, and the INI is passed by its bare name instead of with
    // +I.
    EXPECT_EQ(plan.arguments, std::vector<std::string>({ "povray", "clock.ini", "-P", "-D", "+B",
                                  "+GF.povrayfatal-1-1.txt", "+L/s" }));
    EXPECT_EQ(plan.inputArgument, -1);
    EXPECT_EQ(plan.libraryArgument, 6);
    EXPECT_EQ(plan.width, 320);
    EXPECT_EQ(plan.height, 240);
    EXPECT_EQ(plan.type, OutputFormat::Jpeg);
    EXPECT_EQ(plan.renderedScene, "/s/clock.pov");
    EXPECT_TRUE(plan.frames.animation);
    EXPECT_EQ(plan.frames.Count(), 20);
    EXPECT_EQ(plan.imageFile, "/s/clock20.jpg");
    EXPECT_EQ(plan.clusterRefusal, "");

    // What the user chose wins over it; so do the panel's and the words.
    LaunchChoices chosen = IniChoices(ini, "+SF3 +EF5");
    // Both replacements differ from Defaults and are therefore kept. +Q9 is still the default and
    // drops out, which leaves the quality to the INI.
    chosen.arguments[5] = "-A";
    chosen.arguments[11] = "+FN16";
    chosen.arguments.push_back("+WT1");
    plan = PlanLaunch(chosen);
    // The order carries the precedence: the INI first, then the window's choices, the panel's
    // +WT1, and the typed words last.
    EXPECT_EQ(plan.arguments, std::vector<std::string>({ "povray", "clock.ini", "+W32", "+H24", "-A", "-P", "-D", "+B",
                                  "+GF.povrayfatal-1-1.txt", "+L/s", "+FN16", "+WT1", "+SF3", "+EF5" }));
    EXPECT_EQ(plan.width, 32);
    EXPECT_EQ(plan.type, OutputFormat::Png);
    EXPECT_EQ(plan.frames.first, 3);
    EXPECT_EQ(plan.frames.last, 5);
    // Frame 5 is written 05 because Final_Frame=20 from the INI still sets the width of the
    // number. The extension comes from +FN16, which wins over the INI's type J.
    EXPECT_EQ(plan.imageFile, "/s/clock05.png");
}

TEST(LaunchPlan, WhatAnIniSceneDoesThatNoReadingCanTellStaysPovRaysHereAndIsRefusedForACluster)
{
    struct Case {
        const char* ini;
        std::string clusterRefusal;  // its start
    };
    const std::vector<Case> cases = {
        { "Input_File_Name=a.pov\ninner.ini\n", "The INI file clock.ini reads the further INI file inner.ini" },
        { "Input_File_Name=a.pov\nPre_Scene_Command=make\n", "The INI file clock.ini runs a command (Pre_Scene_Command=make)" },
        { "Input_File_Name=a.pov\nOutput_To_File=off\n",
            "The option Output_To_File=off (line 2 of clock.ini) cannot be honoured on a cluster" },
        { "Input_File_Name=a.pov\nFinal_Frame=8\nFrame_Step=2\n",
            "The option Frame_Step=2 (line 3 of clock.ini) cannot be honoured on a cluster" },
        { "Input_File_Name=a.pov\nWidth=abc\n", "POV-Ray would stop at line 2 of the INI file clock.ini" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.ini);
        LaunchPlan plan = PlanLaunch(IniChoices(test.ini));
        // Even Width=abc is no refusal here: POV-Ray reads the INI itself and reports the error.
        // Only the cluster plan has to decide beforehand.
        EXPECT_EQ(plan.refusal, "");
        EXPECT_EQ(plan.clusterRefusal.rfind(test.clusterRefusal, 0), 0u) << plan.clusterRefusal;
    }
    // A name in the INI that POV-Ray would garble is said again after it,
    // to be given another way.
    LaunchPlan plan = PlanLaunch(IniChoices("Input_File_Name=a.pov\nOutput_File_Name=/Bilder für Oma/x.png\n"));
    ASSERT_EQ(plan.garbled.size(), 1u);
    // Index 2 is directly behind clock.ini and ahead of the window's arguments, so the repeated
    // name overrides the INI but can still be overridden by a later choice.
    EXPECT_EQ(plan.garbled[0].argument, 2);
    EXPECT_EQ(plan.arguments[2], "Output_File_Name=\"/Bilder für Oma/x.png\"");
    // The typed form points to the place in the INI, since the user never entered this option as a
    // word.
    EXPECT_EQ(plan.garbled[0].typed, "Output_File_Name=\"/Bilder für Oma/x.png\" (line 2 of clock.ini)");
    EXPECT_EQ(plan.imageFile, "/Bilder für Oma/x.png");
    // An INI named with "[" would be read as a section of another.
    LaunchChoices section = IniChoices("Input_File_Name=a.pov\n");
    // Only the scene's name changes; the parsed INI stays valid, so the refusal must come from the
    // bracket in the name.
    section.scene = "/s/a[b].ini";
    EXPECT_EQ(PlanLaunch(section).refusal.rfind("POV-Ray 3.7 cannot read the INI file a[b].ini", 0), 0u);
    EXPECT_TRUE(IsIniScene("/s/CLOCK.INI"));
    EXPECT_FALSE(IsIniScene("/s/clock.pov"));
    EXPECT_FALSE(IsIniScene("/s/.ini"));
}
