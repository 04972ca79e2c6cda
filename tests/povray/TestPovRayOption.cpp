// One word read as POV-Ray 3.7 reads an option: which switch or setting it
// is, what its value sets, and what POV-Ray refuses. TestWithPovRay holds
// the same words up against the real POV-Ray.
#include "povray/PovRayOption.h"
#include "povray/PovRayValue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace {

// Turns a kind into a word so that a failed comparison prints "switch" against "file" instead of
// the raw value of the enumeration. The texts are compared by content, so each kind needs a text
// of its own: two kinds sharing one would pass for equal.
const char* KindName(PovRayOptionKind kind)
{
    switch (kind) {
    case PovRayOptionKind::Switch:
        return "switch";
    case PovRayOptionKind::Setting:
        return "setting";
    case PovRayOptionKind::File:
        return "file";
    }
    // Reached only by a value that is none of the kinds above. A kind added later lands here too
    // until it gets its own case, and then looks the same as any other kind without one.
    return "?";
}

}

// A longer switch wins only if what follows it suits it. In +SF05 the switch is SF0 and its value
// "5"; in +SF10 a 1 follows SF, so SF takes "10"; in +SF0 nothing would be left for SF0, so SF
// takes "0". Both spellings lead to the same key, and the value tells them apart: ".25" after SF0,
// "10" after SF.
TEST(PovRayOption, TheLongestSwitchThatFitsTheWordIsTheOneTaken)
{
    // The name is the switch's letters without the sign, in capitals even when typed small. The
    // value is the rest of the word with its letters as typed, so +fn16 gives "F" and "n16".
    struct Case {
        const char* word;
        const char* name;
        PovRayKey key;
        const char* value;
    };
    const std::vector<Case> cases = {
        { "+KFI3", "KFI", PovRayKey::InitialFrame, "3" },
        { "+KFF12", "KFF", PovRayKey::FinalFrame, "12" },
        { "+KF0.5", "KF", PovRayKey::FinalClock, "0.5" },
        { "+KI0.1", "KI", PovRayKey::InitialClock, "0.1" },
        { "+K0.7", "K", PovRayKey::Clock, "0.7" },
        { "+KC", "KC", PovRayKey::Other, "" },
        { "+SF0.25", "SF0", PovRayKey::SubsetStartFrame, ".25" },
        { "+SF05", "SF0", PovRayKey::SubsetStartFrame, "5" },
        { "+SF10", "SF", PovRayKey::SubsetStartFrame, "10" },
        { "+SF0", "SF", PovRayKey::SubsetStartFrame, "0" },
        { "+EF0.5", "EF0", PovRayKey::SubsetEndFrame, ".5" },
        { "+EF7", "EF", PovRayKey::SubsetEndFrame, "7" },
        { "+SR10", "SR", PovRayKey::StartRow, "10" },
        { "+ER0.75", "ER", PovRayKey::EndRow, "0.75" },
        { "+SC5", "SC", PovRayKey::StartColumn, "5" },
        { "+EC0.5", "EC", PovRayKey::EndColumn, "0.5" },
        { "+STP2", "STP", PovRayKey::FrameStep, "2" },
        { "+SP16", "SP", PovRayKey::Other, "16" },
        { "+WT1", "WT", PovRayKey::Threads, "1" },
        { "+WL2", "WL", PovRayKey::Other, "2" },
        { "+W320", "W", PovRayKey::Width, "320" },
        { "+HIhead.inc", "HI", PovRayKey::Other, "head.inc" },
        { "+H240", "H", PovRayKey::Height, "240" },
        { "+GFfatal.txt", "GF", PovRayKey::FatalFile, "fatal.txt" },
        { "+O/tmp/x.png", "O", PovRayKey::OutputFile, "/tmp/x.png" },
        { "+Iscene.pov", "I", PovRayKey::InputFile, "scene.pov" },
        { "+L/usr/share/povray-3.7/include", "L", PovRayKey::LibraryPath, "/usr/share/povray-3.7/include" },
        { "+A0.3", "A0", PovRayKey::Other, ".3" },
        { "+A", "A", PovRayKey::Other, "" },
        { "+D", "D", PovRayKey::Other, "" },
        { "+D0", "D", PovRayKey::Other, "0" },
        { "+UA", "UA", PovRayKey::Other, "" },
        { "+fn16", "F", PovRayKey::FileType, "n16" },
        { "-F", "F", PovRayKey::Other, "" },
    };
    // The key can depend on the value as well as on the name: F with a type after it is FileType,
    // while a bare -F is Other.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.word);
        PovRayOption option = ReadPovRayOption(test.word);
        EXPECT_EQ(option.kind, PovRayOptionKind::Switch);
        EXPECT_FALSE(option.Refused()) << option.refusal;
        EXPECT_EQ(option.name, test.name);
        EXPECT_EQ(option.key, test.key);
        EXPECT_EQ(option.value, test.value);
    }
}

// Reading skips blanks in front, takes as much as makes a number and leaves the rest, so "40x" is
// 40 and ".25rows" is 0.25. Fractions, exponents and hexadecimal all count for Start_Row: 1e1 is
// 10 and 0x10 is 16.
TEST(PovRayOption, ValuesAreReadAsPovRaysCLibraryReadsThem)
{
    struct Case {
        const char* word;
        int32 integer;
        double number;
    };
    // The user's locale may write numbers with a comma; POV-Ray's does not.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the text setlocale returns may be overwritten by the next call, which comes
    // right below.
    std::string saved = before ? before : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // 4294967297 is 2^32 + 1, and only its low 32 bits are kept, which leaves 1. The number beside
    // the integer must be 1 as well, so it follows the wrapped value and not the digits typed.
    const std::vector<Case> cases = {
        { "Width=40x", 40, 40 },
        { "Width=  -7", -7, -7 },
        { "Width=+8", 8, 8 },
        { "+W80+H60", 80, 80 },
        { "Width=4294967297", 1, 1 },
        { "Start_Row=0.5", 0, 0.5 },
        { "Start_Row=1e1", 0, 10 },
        { "Start_Row=0x10", 0, 16 },
        { "Start_Row=.25rows", 0, 0.25 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.word);
        PovRayOption option = ReadPovRayOption(test.word);
        ASSERT_FALSE(option.Refused()) << option.refusal;
        // The integer means something only for options of whole numbers. The number is checked for
        // every case, so an option of whole numbers has to fill in both.
        if (option.type == PovRayValueType::Integer) {
            EXPECT_EQ(option.integer, test.integer);
        }
        EXPECT_DOUBLE_EQ(option.number, test.number);
    }
    // The locale belongs to the whole process, so code that runs later would otherwise go on with
    // the German decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());

    // Truths: POV-Ray compares only as far as the shorter of the two goes.
    struct Truth {
        const char* text;
        bool truth;
    };
    // "onion" agrees with "on" over two letters, "y" with "yes" over one, and an empty text with
    // anything over none, so all three are true. "of" parts from "on" at its second letter and is
    // false. Numbers are compared as text too: "10" starts with "1" and is true, "2" does not and
    // is false.
    for (const Truth& test : { Truth { "On", true }, Truth { "yes", true }, Truth { "TRUE", true },
             Truth { "1", true }, Truth { "10", true }, Truth { "y", true }, Truth { "", true },
             Truth { "onion", true }, Truth { "off", false }, Truth { "no", false }, Truth { "0", false },
             Truth { "2", false }, Truth { "of", false } }) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(PovRayTruth(test.text), test.truth);
    }
}

// The switch and the setting read their values differently. +Fn8 takes the 8 as a bit depth, while
// Output_File_Type=N8 takes only the letter, leaves the depth at 0 and is not refused. The setting
// also skips blanks before the letter.
TEST(PovRayOption, FileTypesTakeABitDepthOrGrayscaleWherePovRayWritesThem)
{
    // The type is a capital letter whatever was typed, or 0 when no known type was read. Bits of 0
    // mean that no depth was given.
    struct Case {
        const char* word;
        char type;
        int32 bits;
        bool grayscale;
        bool refused;
    };
    const std::vector<Case> cases = {
        { "+FN", 'N', 0, false, false },
        { "+FN16", 'N', 16, false, false },
        { "+Fn8", 'N', 8, false, false },
        { "+FNg", 'N', 0, true, false },
        { "+FPG", 'P', 0, true, false },
        { "+FC16", 'C', 16, false, false },
        { "+FT", 'T', 0, false, false },
        { "+FJ", 'J', 0, false, false },
        { "+FE", 'E', 0, false, false },
        { "+FH", 'H', 0, false, false },
        { "+FB", 'B', 0, false, false },
        { "+FEg", 'E', 0, false, true },
        { "+FN16x", 'N', 16, false, true },
        { "+FNgx", 'N', 0, true, true },
        { "+FNx", 'N', 0, false, true },
        { "+FX", 0, 0, false, true },
        { "Output_File_Type=N8", 'N', 0, false, false },
        { "Output_File_Type=  j", 'J', 0, false, false },
        { "Output_File_Type=x", 0, 0, false, true },
        { "Output_File_Type=", 0, 0, false, true },
    };
    // A refused word still shows what was read before the fault: +FN16x keeps N and 16, +FNgx
    // keeps N and grayscale, and +FX has no type at all. The key stays FileType throughout, so a
    // refusal can be traced to the option it concerns.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.word);
        PovRayOption option = ReadPovRayOption(test.word);
        EXPECT_EQ(option.key, PovRayKey::FileType);
        EXPECT_EQ(option.fileType, test.type);
        EXPECT_EQ(option.bitsPerColor, test.bits);
        EXPECT_EQ(option.grayscale, test.grayscale);
        EXPECT_EQ(option.Refused(), test.refused) << option.refusal;
    }
}

// A sign in front makes a switch, an equals sign a setting, and anything else a file. That is why
// a=b.ini is an unknown setting and not an INI file. Among files, the ending .pov in any case
// means a scene, a slash at the end a library folder, and the rest are INI files, with or without
// an extension or a section in brackets.
TEST(PovRayOption, WordsAreSwitchesSettingsOrFilesAndWhatPovRayRefusesIsSaid)
{
    struct Case {
        const char* word;
        PovRayOptionKind kind;
        PovRayKey key;
        bool refused;
    };
    // Some refusals follow from which switch fits. +KFF has no number for KFF, so it falls back to
    // KF with the value "F", which is no number either; hence the key FinalClock. +SF.5 is refused
    // although +SF0.5 is not, because the fraction belongs to SF0, which takes the zero as part of
    // its name.
    const std::vector<Case> cases = {
        { "Output_File_Name=x.png", PovRayOptionKind::Setting, PovRayKey::OutputFile, false },
        { "output_file_name=", PovRayOptionKind::Setting, PovRayKey::OutputFile, false },
        { "Subset_Start_Frame=0.5", PovRayOptionKind::Setting, PovRayKey::SubsetStartFrame, false },
        { "Work_Threads=2", PovRayOptionKind::Setting, PovRayKey::Threads, false },
        { "Pre_Scene_Command=rm -rf ~", PovRayOptionKind::Setting, PovRayKey::ShellOut, false },
        { "Include_Ini=more", PovRayOptionKind::Setting, PovRayKey::IniFile, false },
        { "Display_Gamma=sRGB", PovRayOptionKind::Setting, PovRayKey::Other, false },
        { "Declare=X", PovRayOptionKind::Setting, PovRayKey::Other, false },
        { "scene.pov", PovRayOptionKind::File, PovRayKey::InputFile, false },
        { "Scene.POV", PovRayOptionKind::File, PovRayKey::InputFile, false },
        { "includes/", PovRayOptionKind::File, PovRayKey::LibraryPath, false },
        { "quickres.ini[320x240, AA 0.3]", PovRayOptionKind::File, PovRayKey::IniFile, false },
        { "res640", PovRayOptionKind::File, PovRayKey::IniFile, false },
        // Refused, as POV-Ray refuses them.
        { "quickres.ini[320x240", PovRayOptionKind::File, PovRayKey::IniFile, true },
        { "Width=abc", PovRayOptionKind::Setting, PovRayKey::Width, true },
        { "Width=", PovRayOptionKind::Setting, PovRayKey::Width, true },
        { "Display_Gamma=-2", PovRayOptionKind::Setting, PovRayKey::Other, true },
        { "Buffer_Output=on", PovRayOptionKind::Setting, PovRayKey::Other, true },
        { "Foo=1", PovRayOptionKind::Setting, PovRayKey::Other, true },
        { "a=b.ini", PovRayOptionKind::Setting, PovRayKey::Other, true },
        { "+Zgarbage", PovRayOptionKind::Switch, PovRayKey::Other, true },
        { "+A0", PovRayOptionKind::Switch, PovRayKey::Other, true },
        { "+O", PovRayOptionKind::Switch, PovRayKey::Other, true },
        { "+O x.png", PovRayOptionKind::Switch, PovRayKey::Other, true },
        { "+Oé.png", PovRayOptionKind::Switch, PovRayKey::Other, true },
        { "+KFF", PovRayOptionKind::Switch, PovRayKey::FinalClock, true },
        { "+SF.5", PovRayOptionKind::Switch, PovRayKey::SubsetStartFrame, true },
        { "+Wabc", PovRayOptionKind::Switch, PovRayKey::Width, true },
        { "+UA1", PovRayOptionKind::Switch, PovRayKey::Other, true },
        { "+THx", PovRayOptionKind::Switch, PovRayKey::Other, true },
        { "+Xa", PovRayOptionKind::Switch, PovRayKey::Other, true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.word);
        PovRayOption option = ReadPovRayOption(test.word);
        EXPECT_STREQ(KindName(option.kind), KindName(test.kind));
        // Checked for refused words too: Width=abc still has the key Width, while a name the
        // reader does not know, as in Foo=1, gets Other.
        EXPECT_EQ(option.key, test.key);
        EXPECT_EQ(option.Refused(), test.refused) << option.refusal;
    }
    // The wording is fixed here: an unknown switch is quoted whole with its sign, a bad value
    // together with the setting it was given to.
    EXPECT_EQ(ReadPovRayOption("+Zgarbage").refusal, "POV-Ray knows no option +Zgarbage.");
    EXPECT_EQ(ReadPovRayOption("Width=abc").refusal, "Width needs a whole number, not \"abc\".");
}

// Whether a name is garbled depends on what it is for as well as on its letters: scenes, outputs
// and library folders count, whether named by a switch, a setting or a bare word. The letters here
// come after the first character of the value; with one in first place, as in +Oé.png above, the
// option is refused.
TEST(PovRayOption, FileNamesBeyondAsciiAreTheOnesPovRayGarbles)
{
    EXPECT_TRUE(ReadPovRayOption("+O/home/me/Scènes/").Garbled());
    EXPECT_TRUE(ReadPovRayOption("Input_File_Name=scène.pov").Garbled());
    EXPECT_TRUE(ReadPovRayOption("scène.pov").Garbled());
    EXPECT_TRUE(ReadPovRayOption("+L/home/me/Scènes/").Garbled());
    // POV-Ray opens INI files by the name as given.
    EXPECT_FALSE(ReadPovRayOption("réglages.ini").Garbled());
    EXPECT_FALSE(ReadPovRayOption("+O/home/me/scenes/").Garbled());
    EXPECT_FALSE(ReadPovRayOption("Declare=S=1").Garbled());
}
