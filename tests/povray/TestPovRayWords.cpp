// The user's text of options: its words, each read as one option of POV-Ray
// 3.7 and written as POV-Ray reads it back. What the real POV-Ray makes of
// these arguments is TestWithPovRay's.
#include "povray/PovRayOption.h"
#include "povray/PovRayWords.h"

#include <gtest/gtest.h>

TEST(PovRayWords, QuotesKeepBlanksInAWordAndGoWhateverPartOfItTheyHold)
{
    struct Case {
        std::string text;
        std::vector<std::string> meant;
    };
    const std::vector<Case> cases = {
        { "", {} },
        { " \t\n\x01 ", {} },
        { "+W80   +H60", { "+W80", "+H60" } },
        // Wholly quoted, half quoted, quoted in the middle: one word each.
        { "\"+O/tmp/out dir/x.png\"", { "+O/tmp/out dir/x.png" } },
        { "+O\"/tmp/out dir/x.png\"", { "+O/tmp/out dir/x.png" } },
        { "+O/tmp/\"out dir\"/x.png -V", { "+O/tmp/out dir/x.png", "-V" } },
        { "'it\"s.ini' \"it's.ini\"", { "it\"s.ini", "it's.ini" } },
        // A quote left open ends with the text; an empty pair is no word.
        { "+I\"open to the end", { "+Iopen to the end" } },
        { "\"\" ''", {} },
        { "a\"\"b", { "ab" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        std::vector<std::string> meant;
        for (const PovRayWord& word : SplitPovRayWords(test.text))
            meant.push_back(word.text);
        EXPECT_EQ(meant, test.meant);
    }
    std::vector<PovRayWord> words = SplitPovRayWords("  +O\"/a b/\"x  'c'");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].typed, "+O\"/a b/\"x");
    EXPECT_EQ(words[1].typed, "'c'");
}

TEST(PovRayWords, EachWordReachesPovRayAsTheOneOptionItIs)
{
    struct Case {
        std::string text;
        std::vector<std::string> arguments;
    };
    const std::vector<Case> cases = {
        // A value with a blank is quoted for POV-Ray, however it was typed.
        { "\"+O/tmp/out dir/x.png\"", { "+O\"/tmp/out dir/x.png\"" } },
        { "+O'/tmp/out dir/'", { "+O\"/tmp/out dir/\"" } },
        { "\"Output_File_Name=/tmp/out dir/x.png\"", { "Output_File_Name=\"/tmp/out dir/x.png\"" } },
        { "\"my settings.ini\"", { "\"my settings.ini\"" } },
        // A value POV-Ray would end early: at "=", "[", ";" or "#".
        { "+O/tmp/a=b.png", { "+O\"/tmp/a=b.png\"" } },
        { "+HI\"x;y.inc\"", { "+HI\"x;y.inc\"" } },
        { "'+Osay \"hi\".png'", { "+O'say \"hi\".png'" } },
        // What needs no quotes goes as it is, the letters as POV-Ray spells them.
        { "+fn16 -d +kfi1 Declare=X=1", { "+Fn16", "-D", "+KFI1", "Declare=X=1" } },
        { "width=40 more.ini[big] lib/ other.POV", { "Width=40", "more.ini[big]", "lib/", "other.POV" } },
        { "Output_File_Name=", { "Output_File_Name=" } },
        // A switch without a value drops what POV-Ray would not read.
        { "\"+UA  \"", { "+UA" } },
        // What POV-Ray refuses goes as typed, for it to say so.
        { "+Zgarbage +A0 +O \"+Oé.png\" Foo=1 a=b", { "+Zgarbage", "+A0", "+O", "\"+Oé.png\"", "Foo=1", "a=b" } },
        // Both kinds of quote in one value cannot be said: it goes as typed.
        { "'+Oa\"b'\"c'\"", { "'+Oa\"b'\"c'\"" } },
        // Nothing is expanded: what a shell would run stays text.
        { "$(touch pwned) `id` *.pov ~ a;b", { "$(touch", "pwned)", "`id`", "*.pov", "~", "\"a;b\"" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(PovRayOptionWords(test.text), test.arguments);
    }
}

TEST(PovRayWords, AnArgumentReadsBackAsTheOptionItCameFrom)
{
    // What Argument writes is, as a word again, the same option.
    const std::vector<std::string> words = { "+O/tmp/out dir/x.png", "Output_File_Name=it's here.png",
        "+HIsay \"hi\".inc", "-F", "+FN16", "+KFI-3", "+SF0.25", "Library_Path=/a b/", "more settings.ini",
        "Pre_Scene_Command=touch \"/tmp/a b\"", "+D0", "-UA", "Declare=Name=\"text\"", "a b.pov" };
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        PovRayOption option = ReadPovRayOption(word);
        ASSERT_FALSE(option.Refused()) << option.refusal;
        std::optional<std::string> argument = option.Argument();
        ASSERT_TRUE(argument);
        std::vector<PovRayWord> again = SplitPovRayWords(*argument);
        ASSERT_EQ(again.size(), 1u) << *argument;
        PovRayOption back = ReadPovRayOption(again[0].text);
        EXPECT_EQ(back.kind, option.kind);
        EXPECT_EQ(back.name, option.name);
        EXPECT_EQ(back.on, option.on);
        EXPECT_EQ(back.value, option.value);
        EXPECT_EQ(back.key, option.key);
    }
}
