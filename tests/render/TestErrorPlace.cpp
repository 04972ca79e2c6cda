/*
 * Checks that the file and line of a POV-Ray error can be read from the head of its fatal-error
 * text, and that the file named there can then be located on disk. PovRayErrorPlace::In turns a
 * text into a place or into nothing, WithPlaceUnbroken puts a wrapped place back on one line, and
 * PathFrom resolves the name against a folder. Short texts stand here as literals; longer ones are
 * read from the source tree and hold the breaks POV-Ray makes at 80 columns. The tests share only
 * constants, so their order does not matter.
 */
#include "povray/PovRayErrorPlace.h"
#include "povray/PovRayFatalText.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using testing_support::TemporaryFolder;

namespace {

// Fatal-error files as POV-Ray 3.7.0.10 wrote them, run in the scene's
// folder with the scene given by its absolute path, as the runner gives it.
namespace written {

constexpr const char* ErrorInTheScene = "File: /tmp/pm/scene.pov  Line: 4\n"
                                        "File Context (5 lines):\n"
                                        "camera { location <0,0,-3> look_at 0 }\n"
                                        "light_source { <1,1,-1> color 1 }\n"
                                        "sphere { 0, 1 pigment { color rgb <1,0,0> }\n"
                                        "box\n"
                                        "Parse Error: No matching } in 'sphere', box found instead\n";

// The name is relative here even though the scene was given by its absolute path, so a place alone
// does not always say where the file is. The message wraps too, and its second line begins with a
// blank.
constexpr const char* ErrorInAnIncludeInASubfolder
    = "File: sub/bad.inc  Line: 2\n"
      "File Context (5 lines):\n"
      "sphere { 0, 1\n"
      "  pigmnt\n"
      "Parse Error: No matching } in 'sphere', undeclared identifier 'pigmnt' found\n"
      " instead\n";

constexpr const char* ErrorInAnIncludeAbove
    = "File: ../sub/bad.inc  Line: 2\n"
      "File Context (5 lines):\n"
      "sphere { 0, 1\n"
      "  pigmnt\n"
      "Parse Error: No matching } in 'sphere', undeclared identifier 'pigmnt' found\n"
      " instead\n";

// The place is the file and line that hold the #include; the file that could not be opened appears
// only in the message.
constexpr const char* MissingInclude = "File: /tmp/pm/missing.pov  Line: 1\n"
                                       "File Context (5 lines):\n"
                                       "#include \"nothere.inc\"\n"
                                       "Parse Error: Cannot open include file nothere.inc.\n";

constexpr const char* ErrorInALibraryInclude
    = "File: /usr/share/povray-3.7/include/math.inc  Line: 230\n"
      "File Context (5 lines):\n"
      "#macro VCos_Angle(V1, V2) vdot(vnormalize(V1), vnormalize(V2)) #end\n"
      "// Angle in radians between V1 and V2\n"
      "#macro VAngle(V1, V2) acos(min(1, vdot(vnormalize(V1), vnormalize(V2\n"
      "Parse Error: Expected 'numeric expression', string identifier found instead\n";

constexpr const char* ErrorDirective = "File: /tmp/pm/err.pov  Line: 1\n"
                                       "File Context (5 lines):\n"
                                       "#error \"my own error\"\n"
                                       "Parse Error: Parse halted by #error directive: my own error\n";

// The lead "  Line: " occurs twice. Taking the first would give the name "/tmp/pm/dir with
// blanks/x" and the number "9.pov"; the real name runs up to the second.
constexpr const char* NameWithBlanksAndTheLineLead
    = "File: /tmp/pm/dir with blanks/x  Line: 9.pov  Line: 1\n"
      "File Context (5 lines):\n"
      "sphere { 0 1 }}\n"
      "Parse Error: Expected 'object or directive', } found instead\n";

// The line end belongs to the name, so the place cannot be taken from the text's first line alone,
// and this break must stay in the result.
constexpr const char* NameWithALineEnd = "File: /tmp/pm/nl/first\n"
                                         "second.pov  Line: 1\n"
                                         "File Context (5 lines):\n"
                                         "sphere { 0 1 }}\n"
                                         "Parse Error: Expected 'object or directive', } found instead\n";

// A scene it cannot open: a name it was given, or one with bytes outside
// ASCII.
constexpr const char* NoScene = "Parse Error: Cannot open input file.\n";

}

// What POV-Ray writes on its console for the same error: the program shows
// these lines only when there is no fatal-error file.
constexpr const char* ConsoleTail = "File 'sub/bad.inc' line 2: Parse Error: No matching } in 'sphere', undeclared\n"
                                    " identifier 'pigmnt' found instead\n"
                                    "Fatal error in parser: Cannot parse input.\n"
                                    "Render failed\n";

}

TEST(ErrorPlace, IsTheFileAndLineAtTheHeadOfTheFatalText)
{
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> file;  // none: no place
        int32 line;
    };
    // The rejected cases set the limits of a place: it stands at the very start, has a name, and
    // its number is all digits, at least 1 and within an int32. 99999999999 exceeds 2147483647,
    // and in "File:   Line: 3" nothing is left between "File: " and "  Line: ". The context may be
    // missing, as in the text cut after "Line: 2".
    const Case cases[] = {
        { "an error in the scene", written::ErrorInTheScene, "/tmp/pm/scene.pov", 4 },
        { "an error in an include in a subfolder", written::ErrorInAnIncludeInASubfolder, "sub/bad.inc", 2 },
        { "an error in an include above", written::ErrorInAnIncludeAbove, "../sub/bad.inc", 2 },
        { "a missing include: the #include", written::MissingInclude, "/tmp/pm/missing.pov", 1 },
        { "an error in a library include", written::ErrorInALibraryInclude,
            "/usr/share/povray-3.7/include/math.inc", 230 },
        { "an #error", written::ErrorDirective, "/tmp/pm/err.pov", 1 },
        { "a name with blanks and \"  Line: \"", written::NameWithBlanksAndTheLineLead,
            "/tmp/pm/dir with blanks/x  Line: 9.pov", 1 },
        { "a name with a line end", written::NameWithALineEnd, "/tmp/pm/nl/first\nsecond.pov", 1 },
        { "cut before the context", "File: sub/bad.inc  Line: 2", "sub/bad.inc", 2 },
        { "no scene", written::NoScene, std::nullopt, 0 },
        { "the console's lines", ConsoleTail, std::nullopt, 0 },
        { "a launch that failed", "POV-Ray could not be started: /usr/bin/povray: No such file or directory",
            std::nullopt, 0 },
        { "the empty text", "", std::nullopt, 0 },
        { "not at the head", std::string("Warning\n") + written::ErrorInTheScene, std::nullopt, 0 },
        { "no number", "File: scene.pov  Line: \nFile Context (5 lines):\n", std::nullopt, 0 },
        { "more than a number", "File: scene.pov  Line: 4x\nFile Context (5 lines):\n", std::nullopt, 0 },
        { "line 0", "File: scene.pov  Line: 0\n", std::nullopt, 0 },
        { "a number past any line", "File: scene.pov  Line: 99999999999\n", std::nullopt, 0 },
        { "no name", "File:   Line: 3\n", std::nullopt, 0 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::optional<PovRayErrorPlace> place = PovRayErrorPlace::In(test.text);
        // Must be an ASSERT: past it both sides have a value or neither has, which makes reading
        // *test.file below valid once place is known to be set.
        ASSERT_EQ(place.has_value(), test.file.has_value());
        if (!place)
            continue;
        EXPECT_EQ(place->file, *test.file);
        EXPECT_EQ(place->line, test.line);
    }
}

// Texts the real POV-Ray 3.7 wrote in folders as deep as a user's, kept in
// tests/render/povray-texts/ by its script "capture", which names the
// folders below. POV-Ray breaks their first line at 80 columns, at a blank
// or inside a name.
namespace captured {

// Root has to stay above Deep, which is built from it when the program starts. Both hold blanks a
// line can break at; Plain has none, so a break there has to fall inside the name.
const std::string Root = "/tmp/scenecaster-capture/home/user name/Documents/POV-Ray projects";
const std::string Deep = Root + "/holiday scenes 2024/glass and water on the terrace";
const std::string Plain = "/tmp/scenecaster-capture/home/username/Documents/POV-Ray-projects/holiday-scenes-2024/"
                          "glass-and-water";

std::string Text(const std::string& name)
{
    // The name may include a subfolder, as in "wrap-sweep/62.txt".
    return testing_support::ReadFile(testing_support::SourcePath("tests/render/povray-texts/" + name));
}

}

TEST(ErrorPlace, IsFoundInTheTextsPovRayWroteInDeepFolders)
{
    struct Case {
        const char* text;
        std::string file;
        int32 line;
    };
    // The expected names are the unbroken ones, so a blank at which a line was broken must come
    // back and a break inside a name must vanish without leaving one.
    const Case cases[] = {
        { "scene-wrapped-at-a-blank.txt", captured::Deep + "/broken.pov", 2 },
        { "scene-wrapped-inside-a-name.txt", captured::Plain + "/broken.pov", 2 },
        { "include-beside-the-scene.txt", "materials and textures/glass.inc", 2 },
        { "include-in-a-deep-folder.txt",
            "materials and textures/for the terrace/glass, water and other see-through things/water.inc", 2 },
        { "missing-include.txt", captured::Deep + "/missing include.pov", 3 },
        { "library-include.txt", captured::Root + "/shared library/shared textures.inc", 3 },
        { "name-holding-line.txt", captured::Root + "/x  Line: 9/odd  Line: 3.pov", 4 },
        { "error-directive-on-a-late-line.txt", captured::Deep + "/long scene with an error directive near its end.pov",
            1235 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        std::string text = captured::Text(test.text);
        ASSERT_FALSE(text.empty());
        std::optional<PovRayErrorPlace> place = PovRayErrorPlace::In(text);
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(place->file, test.file);
        EXPECT_EQ(place->line, test.line);
        // Shown with its place on one line, and the rest as POV-Ray wrote it.
        std::string unbroken = PovRayErrorPlace::WithPlaceUnbroken(text);
        // Includes the start of the context line, which proves that the place ends in a single
        // line end with nothing left over from the wrapping.
        std::string head = "File: " + test.file + "  Line: " + std::to_string(test.line) + "\nFile Context (";
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(unbroken.rfind(head, 0), 0u) << unbroken;
        // Compares from the line end before "File Context (" to the end of both texts. Breaks in
        // the context and the message must therefore survive; only those in the place are removed.
        EXPECT_EQ(unbroken.substr(head.size() - std::string("\nFile Context (").size()), text.substr(text.find("\nFile Context (")));
    }
}

TEST(ErrorPlace, IsFoundWhereverThe80thColumnFalls)
{
    // One scene in folders one character deeper each time: the break falls
    // on every character of the name's end and of "  Line: 1235" in turn.
    for (int length = 62; length <= 81; ++length) {
        SCOPED_TRACE(length);
        std::string text = captured::Text("wrap-sweep/" + std::to_string(length) + ".txt");
        ASSERT_FALSE(text.empty());
        // The fixed parts of the path, 31 characters before the f's and 15 of "/late-error.pov",
        // make 46, so length is that of the whole name. At 62 the place fills exactly 80 columns
        // (6 + 62 + 12); at 81 column 80 falls after 74 characters of the name.
        std::string folder = "/tmp/scenecaster-capture/sweep/" + std::string(static_cast<size_t>(length - 46), 'f');
        std::optional<PovRayErrorPlace> place = PovRayErrorPlace::In(text);
        ASSERT_TRUE(place.has_value()) << text;
        EXPECT_EQ(place->file, folder + "/late-error.pov");
        EXPECT_EQ(place->line, 1235);
    }
}

TEST(ErrorPlace, IsFoundAfterTheBannersOfAnAnimationsLaterFrames)
{
    // The other captured texts go to In as read. This one passes through
    // PovRayFatalText::FromBytes first, since In accepts a place only at the head of what it is
    // given.
    std::optional<PovRayErrorPlace> place
        = PovRayErrorPlace::In(PovRayFatalText::FromBytes(captured::Text("animation-fails-in-frame-2.txt")));
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->file, captured::Deep + "/animation.pov");
    EXPECT_EQ(place->line, 4);
}

TEST(ErrorPlace, IsFoundFromTheFolderPovRayRanInOrWhereItWasNamed)
{
    TemporaryFolder root;
    std::string scenes = root / "scènes with blanks";
    mkdir(scenes.c_str(), 0700);
    mkdir((scenes + "/sub").c_str(), 0700);
    mkdir((root / "sub").c_str(), 0700);
    mkdir((root / "library").c_str(), 0700);
    // The files are empty because only their presence counts. Each name exists in one folder only,
    // so looking in the wrong "sub" would find nothing.
    testing_support::WriteFile(scenes + "/scene.pov", "");
    testing_support::WriteFile(scenes + "/sub/bad.inc", "");
    testing_support::WriteFile(root / "sub/above.inc", "");
    testing_support::WriteFile(root / "library/lib.inc", "");
    struct Case {
        const char* what;
        std::string file;
        std::string path;  // empty: not there
    };
    // A relative name is joined to the folder as it stands, with ".." kept in the path, while an
    // absolute one comes back unchanged. In both forms a file that is gone gives an empty path.
    const Case cases[] = {
        { "the scene", scenes + "/scene.pov", scenes + "/scene.pov" },
        { "an include in a subfolder", "sub/bad.inc", scenes + "/sub/bad.inc" },
        { "an include above", "../sub/above.inc", scenes + "/../sub/above.inc" },
        { "a library include", root / "library/lib.inc", root / "library/lib.inc" },
        { "a file that is gone", "sub/gone.inc", "" },
        { "a library file that is gone", root / "library/gone.inc", "" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces. The line number 3 has no bearing on the expected path.
        EXPECT_EQ((PovRayErrorPlace { test.file, 3 }.PathFrom(scenes)), test.path);
    }
    // Without a folder only an absolute name can be found.
    EXPECT_EQ((PovRayErrorPlace { "sub/bad.inc", 3 }.PathFrom("")), "");
}
