// The options beyond the twelve arguments: the image type, alpha, the
// output folder, threads, an animation's frames and the user's own words;
// each passed only once it is set, and what they make POV-Ray 3.7 write.
#include "povray/PovRayWords.h"
#include "render/FramePoolPlan.h"
#include "render/Scenecaster.h"

#include "CapturedOutput.h"
#include "RenderTesting.h"
#include "RunFiles.h"
#include "ScopedVariable.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace render_testing;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

class FurtherOptions : public testing::Test {
protected:
    FurtherOptions()
        : scene(scenes / "glass.pov")
    {
    }

    // Runs one render with the stand-in; the arguments of each POV-Ray it
    // started (one, but for a pool of them), the numbers of the run and of
    // a pool's POV-Ray hidden, without the working folder; sorted.
    std::vector<std::vector<std::string>> Arguments(Scenecaster& runner)
    {
        // The listener is in place before Start(), so that the report of a run that ends at once
        // finds someone waiting for it.
        Listening listening(runner);
        povray.ForgetRecord();
        testing_support::Captured([&] {
            EXPECT_EQ(runner.Start(), 0);
            listening->WaitForReports(1);
        });
        std::vector<std::vector<std::string>> lines;
        for (const std::vector<std::string>& record : povray.Records()) {
            // Quotes that are there only for POV-Ray's reading of a word are undone here, so the
            // expected lines can name paths plainly, blanks and all.
            std::vector<std::string> read
                = testing_support::AsPovRayReadsThem(testing_support::WithRunNumbersHidden(record));
            // The first entry is the working folder and is dropped; what is left starts with the
            // program's path, as Defaults() does. An empty record is passed on as it is, because
            // begin() + 1 of an empty vector is undefined.
            lines.push_back(read.empty() ? read : std::vector<std::string>(read.begin() + 1, read.end()));
        }
        // The processes of a pool may leave their records in any order. LinesWith() sorts its
        // lines the same way, so the two lists can be compared as they are.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    std::vector<std::string> Defaults() const
    {
        // The order counts, since the lines are compared word by word. The format argument must
        // stay last: the image type test replaces back() to name another format. The size is the
        // one a runner has when nobody sets it.
        return { povray.Path(), "+I" + scene, "+W16", "+H16", "+Q9", "+A0.300000", "-P", "-D", "+B",
            testing_support::RunsFatalArgument(), "+L" + scenes.Path(), "+FN" };
    }

    // What a single POV-Ray gets: the twelve arguments untouched, then the further options in the
    // order given.
    std::vector<std::string> DefaultsAnd(const std::vector<std::string>& further) const
    {
        std::vector<std::string> all = Defaults();
        all.insert(all.end(), further.begin(), further.end());
        return all;
    }

    // The command lines of a render with the further options: one POV-Ray's,
    // or for an animation a pool splits, each of its POV-Rays', which add
    // after all of them their threads and their run of the frames, and have
    // fatal-error files of their own.
    std::vector<std::vector<std::string>> LinesWith(const std::vector<std::string>& further) const
    {
        // Whether the runner starts one POV-Ray or a pool depends on the computer the test runs
        // on, so the expected lines are worked out with the same plan and not written down. With
        // 15 cores and memory enough, +KFI1 +KFF4 makes four processes of four threads: four
        // lines, ending in +WT4 +SF1 +EF1 up to +WT4 +SF4 +EF4.
        std::vector<std::string> line = DefaultsAnd(further);
        // The plan of what the options make, without the paths of the
        // command line as they read here, whole.
        std::vector<std::string> options = { "povray", "+W16", "+H16", "-D" };
        options.insert(options.end(), further.begin(), further.end());
        if (!FramePoolPlan::CanSplit(options))
            return { line };
        FramePoolPlan plan(options, FramePoolMachine::ThisComputer());
        // A plan of one process leaves the line as it is, with no +WT, +SF or +EF added. Frames 2
        // to 3 with +WT1 come out this way on any number of cores.
        if (plan.Processes() == 1)
            return { line };
        // Replaced in place, so that the argument keeps its position among the twelve.
        std::replace(line.begin(), line.end(), testing_support::RunsFatalArgument(),
            testing_support::PoolProcessFatalArgument());
        // Added after the further options because the last of an option is the one that counts:
        // each process's share thus overrules a +WT for the whole render that stands earlier in
        // the line.
        line.push_back("+WT" + std::to_string(plan.ThreadsEach()));
        std::vector<std::vector<std::string>> lines;
        for (const FrameRun& run : plan.Runs()) {
            // Each run starts from a fresh copy of the common line; only the +SF and +EF at the
            // end tell the processes apart.
            lines.push_back(line);
            lines.back().push_back("+SF" + std::to_string(run.first));
            lines.back().push_back("+EF" + std::to_string(run.last));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Declared first and so destroyed last: it still watches while the other members are taken
    // down.
    Watchdog watchdog { "further options" };
    StandIn povray { "povray" };
    TemporaryFolder scenes;
    // Must stay below scenes: members are initialised in the order of their declaration, and the
    // constructor builds this path from that folder.
    std::string scene;
};

}

TEST_F(FurtherOptions, EachIsPassedOnlyOnceSetAfterTheTwelveInAFixedOrder)
{
    TemporaryFolder out;
    std::string blank = out / "my renders";
    // The folder has to exist, because the runner refuses a missing one before it starts anything,
    // and then there would be no command line to compare.
    ASSERT_EQ(mkdir(blank.c_str(), 0755), 0);
    system_info machine;
    // The number of processors is the limit the thread cases try from both sides: exactly that
    // many is passed as +WT, one more leaves the option out.
    ASSERT_EQ(get_system_info(&machine), B_OK);
    struct Case {
        const char* what;
        std::function<void(Scenecaster&)> apply;
        std::vector<std::string> further;
    };
    // Cases with two calls set an option and then take it back, or follow it with another value;
    // they show that nothing of the first call stays on the command line.
    const std::vector<Case> cases = {
        { "nothing set", [](Scenecaster&) {}, {} },
        { "alpha", [](Scenecaster& r) { r.SetAlpha(true); }, { "+UA" } },
        { "alpha off again", [](Scenecaster& r) { r.SetAlpha(true), r.SetAlpha(false); }, {} },
        { "output folder", [&](Scenecaster& r) { r.SetOutputFolder(out.Path().c_str()); }, { "+O" + out.Path() + "/" } },
        { "output folder with a slash", [&](Scenecaster& r) { r.SetOutputFolder((out.Path() + "/").c_str()); },
            { "+O" + out.Path() + "/" } },
        // Quoted, as POV-Ray reads it (see AsPovRayReadsThem).
        { "output folder with a blank", [&](Scenecaster& r) { r.SetOutputFolder(blank.c_str()); },
            { "+O" + blank + "/" } },
        { "output folder beside the scene again",
            [&](Scenecaster& r) { r.SetOutputFolder(out.Path().c_str()), r.SetOutputFolder(""); }, {} },
        { "output folder null", [&](Scenecaster& r) { r.SetOutputFolder(out.Path().c_str()), r.SetOutputFolder(nullptr); },
            {} },
        { "one thread", [](Scenecaster& r) { r.SetThreads(1); }, { "+WT1" } },
        { "every processor", [&](Scenecaster& r) { r.SetThreads(machine.cpu_count); },
            { "+WT" + std::to_string(machine.cpu_count) } },
        { "all cores again", [](Scenecaster& r) { r.SetThreads(1), r.SetThreads(0); }, {} },
        { "more threads than processors", [&](Scenecaster& r) { r.SetThreads(machine.cpu_count + 1); }, {} },
        { "negative threads", [](Scenecaster& r) { r.SetThreads(-1); }, {} },
        // A pool's POV-Rays each get them, as one POV-Ray does.
        { "an animation", [](Scenecaster& r) { r.SetAnimation(1, 4); }, { "+KFI1", "+KFF4" } },
        { "one frame", [](Scenecaster& r) { r.SetAnimation(0, 0); }, { "+KFI0", "+KFF0" } },
        { "frames backwards", [](Scenecaster& r) { r.SetAnimation(5, 4); }, {} },
        { "a negative frame", [](Scenecaster& r) { r.SetAnimation(-1, 4); }, {} },
        { "a still again", [](Scenecaster& r) { r.SetAnimation(1, 4), r.SetStillImage(); }, {} },
        { "words of the user's", [](Scenecaster& r) { r.SetExtraOptions("  Declare=X=1\t+HIa.inc  "); },
            { "Declare=X=1", "+HIa.inc" } },
        { "every one, words last",
            [&](Scenecaster& r) {
                // The setters are called in the reverse of the order expected on the command line,
                // so the test fails if options are passed in the order in which they were set.
                r.SetExtraOptions("-V");
                r.SetAnimation(2, 3);
                // One thread also keeps the two frames in a single process, so one line is
                // expected here whatever the computer.
                r.SetThreads(1);
                r.SetOutputFolder(out.Path().c_str());
                r.SetAlpha(true);
            },
            { "+UA", "+O" + out.Path() + "/", "+WT1", "+KFI2", "+KFF3", "-V" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A new runner for each case, so that no setting is carried over from the case before.
        Scenecaster runner;
        runner.SetFilename(scene.c_str());
        test.apply(runner);
        EXPECT_EQ(Arguments(runner), LinesWith(test.further));
    }
}

TEST_F(FurtherOptions, TheImageTypeTakesTheFormatArgumentAndTheOldTableStaysAsItWas)
{
    struct Case {
        const char* what;
        std::function<void(Scenecaster&)> apply;
        std::string format;
    };
    // A refused choice leaves the one before in force: 16 bits asked for with JPEG after BMP still
    // gives +FB, not +FJ. The last two cases mix the two setters: the later call decides, and a
    // table value such as 5 gives PNG even after JPEG was chosen.
    const std::vector<Case> cases = {
        { "PNG", [](Scenecaster& r) { r.SetOutputType(OutputFormat::Png); }, "+FN" },
        { "16-bit PNG", [](Scenecaster& r) { r.SetOutputType(OutputFormat::Png, true); }, "+FN16" },
        { "JPEG", [](Scenecaster& r) { r.SetOutputType(OutputFormat::Jpeg); }, "+FJ" },
        { "compressed Targa", [](Scenecaster& r) { r.SetOutputType(OutputFormat::TargaRle); }, "+FC" },
        { "Targa", [](Scenecaster& r) { r.SetOutputType(OutputFormat::Targa); }, "+FT" },
        { "PPM", [](Scenecaster& r) { r.SetOutputType(OutputFormat::Ppm); }, "+FP" },
        { "OpenEXR", [](Scenecaster& r) { r.SetOutputType(OutputFormat::OpenExr); }, "+FE" },
        { "Radiance HDR", [](Scenecaster& r) { r.SetOutputType(OutputFormat::RadianceHdr); }, "+FH" },
        { "BMP", [](Scenecaster& r) { r.SetOutputType(OutputFormat::Bmp); }, "+FB" },
        { "16 bits only for PNG", [](Scenecaster& r) { r.SetOutputType(OutputFormat::Bmp), r.SetOutputType(OutputFormat::Jpeg, true); },
            "+FB" },
        { "no such type", [](Scenecaster& r) { r.SetOutputType(static_cast<OutputFormat>(42)); }, "+FN" },
        { "the table after a type", [](Scenecaster& r) { r.SetOutputType(OutputFormat::Png, true), r.SetOutputFormat(3); }, "+FP" },
        { "the table's other values", [](Scenecaster& r) { r.SetOutputType(OutputFormat::Jpeg), r.SetOutputFormat(5); }, "+FN" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Scenecaster runner;
        runner.SetFilename(scene.c_str());
        test.apply(runner);
        std::vector<std::string> expected = Defaults();
        // Works because Defaults() ends with the format argument; the count of arguments stays
        // twelve.
        expected.back() = test.format;
        EXPECT_EQ(Arguments(runner), std::vector<std::vector<std::string>> { expected });
    }
}

// The words come back in the form in which they go on the command line, so quotes that a blank or
// a semicolon needs are still in them. +HI'/my includes/a.inc' returns with double quotes, which
// are used unless the word itself holds one.
TEST(PovRayOptionWords, BlanksSeparateWordsAndQuotedPartsKeepTheirBlanks)
{
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        { "", {} },
        { " \t\n ", {} },
        { "+W80 +H60", { "+W80", "+H60" } },
        { "  Declare=X=1\t\tDeclare=Y=2  ", { "Declare=X=1", "Declare=Y=2" } },
        { "+HI\"/my includes/a.inc\"", { "+HI\"/my includes/a.inc\"" } },
        { "+HI'/my includes/a.inc' -V", { "+HI\"/my includes/a.inc\"", "-V" } },
        // Quotes that are not needed go; a double quote inside single ones
        // is kept in them.
        { "\"+W80\"", { "+W80" } },
        { "\"my.ini\" 'say \"hi\".ini'", { "my.ini", "'say \"hi\".ini'" } },
        { "\"\"", {} },
        { "+I\"open to the end", { "+I\"open to the end\"" } },
        // Nothing is expanded: what a shell would run stays text; a ";",
        // which would start a comment for POV-Ray, is quoted for it.
        { "$(touch pwned) `id` *.pov ~ a;b", { "$(touch", "pwned)", "`id`", "*.pov", "~", "\"a;b\"" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(PovRayOptionWords(test.text), test.words);
    }
}

TEST_F(FurtherOptions, AMissingOutputFolderIsSaidBeforePovRayStarts)
{
    TemporaryFolder out;
    std::string file = out / "a file";
    testing_support::WriteFile(file, "");
    struct Case {
        std::string folder;
        status_t status;
    };
    // Both cases give the same message to the user; only the status tells a path that is not there
    // from a plain file where a folder should be.
    for (const Case& test : { Case { out / "not there", B_ENTRY_NOT_FOUND }, Case { file, B_NOT_A_DIRECTORY } }) {
        SCOPED_TRACE(test.folder);
        Scenecaster runner;
        runner.SetFilename(scene.c_str());
        runner.SetOutputFolder(test.folder.c_str());
        Listening listening(runner);
        povray.ForgetRecord();
        auto output = testing_support::Captured([&] {
            // Start() itself succeeds: the missing folder is told through the report and
            // exitStatus, which may be read only after the wait. A failed ASSERT leaves just this
            // lambda, so the checks below it would still run.
            ASSERT_EQ(runner.Start(), 0);
            listening->WaitForReports(1);
        });
        EXPECT_EQ(runner.exitStatus, test.status);
        // The three escaped bytes are the UTF-8 form of a right arrow.
        EXPECT_EQ(runner.GetLastErrorMsg(),
            "The output folder " + test.folder + " does not exist. Choose another folder with More... \xE2\x86\x92 "
            "Folder.");
        EXPECT_FALSE(runner.LastErrorIsPovRays());
        // An empty record shows that the program was not started at all. The check after it shows
        // that the runner did not make the missing folder itself.
        EXPECT_TRUE(povray.Record().empty());
        EXPECT_FALSE(testing_support::Exists(out / "not there"));
    }
}

TEST_F(FurtherOptions, AnOutputFolderWithBothKindsOfQuoteIsNeverGivenToPovRay)
{
    TemporaryFolder out;
    // A blank calls for quotes, and a name holding one kind can be put in the other. This one
    // holds both, so neither is left. The folder is really made, so that the refusal cannot come
    // from the check for a missing folder.
    std::string folder = out / "it's \"both\"";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    runner.SetOutputFolder(folder.c_str());
    Listening listening(runner);
    testing_support::Captured([&] {
        ASSERT_EQ(runner.Start(), 0);
        listening->WaitForReports(1);
    });
    EXPECT_EQ(runner.exitStatus, B_BAD_VALUE);
    // Only the part of the message that names the folder is checked, so the words around it may
    // change.
    EXPECT_NE(runner.GetLastErrorMsg().find("POV-Ray cannot be given " + folder), std::string::npos);
    EXPECT_TRUE(povray.Record().empty());
}

TEST_F(FurtherOptions, TheUsersWordsReachTheProgramEachAsOneArgumentAndNoShellRunsThem)
{
    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    // A shell would run touch twice here. Split at blanks outside quotes, the text gives six
    // words: $(touch and pwned) stay two pieces of plain text, and the piece with the semicolon is
    // put in quotes, since a bare one would start a comment for POV-Ray.
    runner.SetExtraOptions("+HI\"/tmp/my includes/a.inc\" $(touch pwned) `touch pwned`; Declare=X=1");
    EXPECT_EQ(Arguments(runner),
        std::vector<std::vector<std::string>> { DefaultsAnd({ "+HI\"/tmp/my includes/a.inc\"", "$(touch", "pwned)", "`touch", "\"pwned`;\"",
            "Declare=X=1" }) });
    // A command that did run would leave its file in the folder it ran in: the scene's, where
    // POV-Ray is started, or the test program's own. Both are looked at.
    EXPECT_FALSE(testing_support::Exists(scenes / "pwned"));
    EXPECT_FALSE(testing_support::Exists("pwned"));
}

namespace {

const char* const Ball = testing_support::MovingBallScene;

// The first bytes of a file.
std::string Lead(const std::string& path, size_t count)
{
    // A file shorter than count gives a shorter string, which then fails the comparison. Callers
    // that want a single byte use at(), which throws where [] would read past the end.
    return testing_support::ReadFile(path).substr(0, count);
}

// Renders with the installed POV-Ray and looks at the files it leaves. HOME points into the
// temporary folder, so that the user's own POV-Ray settings cannot change a result, and PATH names
// the system folders only. One runner serves a whole test, so its settings last from one Render()
// to the next.
class WithPovRay : public testing::Test {
protected:
    WithPovRay()
        : home("HOME", scenes.Path())
        , scene(scenes / "ball.pov")
    {
        testing_support::WriteFile(scene, Ball);
        runner.SetFilename(scene.c_str());
        runner.SetWidth(32);
        runner.SetHeight(24);
    }

    // Runs one render to its end and returns the status reported, or B_ERROR if no report came.
    // The frames are assigned, not appended, so a vector used again holds only the latest
    // render's.
    status_t Render(std::vector<std::string>* frames = nullptr)
    {
        // A new listener for each render, so that reports and frames of an earlier one are not
        // counted again.
        Listening listening(runner);
        std::vector<status_t> reports;
        testing_support::Captured([&] {
            EXPECT_EQ(runner.Start(), 0);
            reports = listening->WaitForReports(1);
        });
        if (frames)
            *frames = listening->FramesReported();
        return reports.empty() ? B_ERROR : reports.front();
    }

    Watchdog watchdog { "further options with POV-Ray", std::chrono::seconds(150) };
    // The order of these members matters: home and scene are built from this folder's path, and
    // the runner, declared last, is gone before the variables are put back and the folder is
    // removed.
    TemporaryFolder scenes;
    ScopedVariable home;
    ScopedVariable path { "PATH", "/usr/bin:/bin" };
    std::string scene;
    Scenecaster runner;
};

}

TEST_F(WithPovRay, EachImageTypeWritesAFileOfThatTypeWhichTheRunnerFinds)
{
    struct Case {
        OutputFormat type;
        bool sixteenBits;
        const char* leaf;
        std::string lead;
    };
    // The Targa leads hold zero bytes and so need their length given: built from the bare literal
    // the string would be empty, and an empty lead matches any file. Their third byte is what
    // tells the compressed form from the plain one.
    const std::vector<Case> cases = {
        { OutputFormat::Png, false, "ball.png", "\x89PNG\r\n\x1a\n" },
        { OutputFormat::Png, true, "ball.png", "\x89PNG\r\n\x1a\n" },
        { OutputFormat::Jpeg, false, "ball.jpg", "\xff\xd8\xff" },
        { OutputFormat::TargaRle, false, "ball.tga", std::string("\0\0\x0a", 3) },
        { OutputFormat::Targa, false, "ball.tga", std::string("\0\0\x02", 3) },
        { OutputFormat::Ppm, false, "ball.ppm", "P6\n" },
        { OutputFormat::OpenExr, false, "ball.exr", "\x76\x2f\x31\x01" },
        { OutputFormat::RadianceHdr, false, "ball.hdr", "#?RADIANCE\n" },
        { OutputFormat::Bmp, false, "ball.bmp", "BM" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.leaf + std::string(test.sixteenBits ? " (16 bits)" : ""));
        // Both values are set each time, so the 16 bits of the second case do not last into the
        // third.
        runner.SetOutputType(test.type, test.sixteenBits);
        ASSERT_EQ(Render(), 0);
        std::string image = scenes / test.leaf;
        EXPECT_EQ(runner.GetLastImage(), image);
        EXPECT_EQ(Lead(image, test.lead.size()), test.lead);
        if (test.type == OutputFormat::Png) {
            // The bit depth, in the header's 25th byte.
            EXPECT_EQ(static_cast<int>(Lead(image, 25).at(24)), test.sixteenBits ? 16 : 8);
        }
        // Several types share a file name, ball.png and ball.tga. A file left from the case before
        // could pass for this one's.
        testing_support::RemoveTree(image);
    }
}

TEST_F(WithPovRay, AlphaGivesAPngWithAnAlphaChannel)
{
    // The colour type, the header's 26th byte: 2 is RGB, 6 RGB with alpha.
    ASSERT_EQ(Render(), 0);
    // The render without alpha comes first as the counterpart: it shows that the 6 below is the
    // work of SetAlpha() and not what POV-Ray writes anyway.
    EXPECT_EQ(static_cast<int>(Lead(scenes / "ball.png", 26).at(25)), 2);
    runner.SetAlpha(true);
    ASSERT_EQ(Render(), 0);
    EXPECT_EQ(static_cast<int>(Lead(scenes / "ball.png", 26).at(25)), 6);
}

TEST_F(WithPovRay, AnAnimationWritesEveryFrameReportsEachAndEndsAtTheLastOne)
{
    runner.SetAnimation(1, 4);
    std::vector<std::string> frames;
    ASSERT_EQ(Render(&frames), 0);
    for (const char* leaf : { "ball1.png", "ball2.png", "ball3.png", "ball4.png" })
        EXPECT_TRUE(testing_support::Exists(scenes / leaf)) << leaf;
    // The frames carry numbers; an animation leaves no file under the plain name.
    EXPECT_FALSE(testing_support::Exists(scenes / "ball.png"));
    // Frames are told by their place in the render, not by their number: frames 9 to 10 further
    // down are reported as 1 of 2 and 2 of 2.
    EXPECT_EQ(frames, std::vector<std::string>({ "1 of 4", "2 of 4", "3 of 4", "4 of 4" }));
    EXPECT_EQ(runner.GetLastImage(), scenes / "ball4.png");

    // Numbers as wide as the last frame's.
    runner.SetAnimation(9, 10);
    // The last frame, 10, has two digits, so frame 9 is written as ball09.png, while frames 1 to 4
    // above needed no zero.
    ASSERT_EQ(Render(&frames), 0);
    EXPECT_EQ(runner.GetLastImage(), scenes / "ball10.png");
    EXPECT_TRUE(testing_support::Exists(scenes / "ball09.png"));
    EXPECT_EQ(frames, std::vector<std::string>({ "1 of 2", "2 of 2" }));

    // Frames 1 to 1 are a still to POV-Ray, frames 2 to 2 a numbered one.
    runner.SetAnimation(1, 1);
    ASSERT_EQ(Render(&frames), 0);
    EXPECT_EQ(runner.GetLastImage(), scenes / "ball.png");
    // Render() has put this run's empty list in place of the two frames from before: a still
    // reports no frames.
    EXPECT_TRUE(frames.empty());
    runner.SetAnimation(2, 2);
    ASSERT_EQ(Render(), 0);
    EXPECT_EQ(runner.GetLastImage(), scenes / "ball2.png");
}

TEST_F(WithPovRay, TheOutputFolderTakesTheImageTheErrorFileAndTheRenderState)
{
    TemporaryFolder out;
    std::string folder = out / "my renders";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // The folder's name has a blank, so this also shows that the quoted path reaches POV-Ray
    // whole.
    runner.SetOutputFolder(folder.c_str());
    ASSERT_EQ(Render(), 0);
    EXPECT_EQ(runner.GetLastImage(), folder + "/ball.png");
    EXPECT_TRUE(testing_support::Exists(folder + "/ball.png"));
    EXPECT_FALSE(testing_support::Exists(scenes / "ball.png"));
    // Nothing of the run is left in either folder but the image.
    EXPECT_EQ(testing_support::EntriesOf(folder), std::vector<std::string>({ "ball.png" }));

    // POV-Ray's error text is read from the output folder.
    testing_support::WriteFile(scene, "sphere { 0, 1 pigment { rgb 1 } foo }\n");
    // The word foo in the scene stops the parser, and POV-Ray's own exit status, 1, is what the
    // runner reports.
    ASSERT_EQ(Render(), 1);
    EXPECT_NE(runner.GetLastErrorMsg().find("Parse Error"), std::string::npos) << runner.GetLastErrorMsg();
    // The first render's ball.png still lies in the folder, as the next check shows, but a failed
    // run has no image of its own.
    EXPECT_EQ(runner.GetLastImage(), "");
    EXPECT_EQ(testing_support::EntriesOf(folder), std::vector<std::string>({ "ball.png" }));
}

TEST_F(WithPovRay, AnImageTheRunDidNotWriteIsNotTakenForItsOwn)
{
    ASSERT_EQ(Render(), 0);
    ASSERT_EQ(runner.GetLastImage(), scenes / "ball.png");
    // The user's own words can send the image elsewhere, or nowhere: the
    // image of the run before is still there, but not this run's.
    runner.SetExtraOptions("-F");
    // The run ends well although it writes nothing, so neither a status of 0 nor a file under the
    // expected name is enough for the runner to call the image its own.
    ASSERT_EQ(Render(), 0);
    EXPECT_TRUE(testing_support::Exists(scenes / "ball.png"));
    EXPECT_EQ(runner.GetLastImage(), "");
}

TEST_F(WithPovRay, AQuotedPathAmongTheUsersWordsReachesPovRayAsOnePath)
{
    // The user's words go as they stand: the path is one POV-Ray reads from
    // the scene's folder, where it runs.
    std::string folder = scenes / "my includes";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    testing_support::WriteFile(folder + "/colour.inc", "#declare Colour = rgb <1, 0.5, 0>;\n");
    // The scene uses Colour but includes nothing itself. It parses only if the +HI option brings
    // in colour.inc, so a path cut at its blank would make the render fail.
    testing_support::WriteFile(scene, "#version 3.7;\ncamera { location -3*z look_at 0 }\n"
                                      "sphere { 0, 1 pigment { Colour } }\n");
    runner.SetExtraOptions("+HI\"my includes/colour.inc\"");
    EXPECT_EQ(Render(), 0) << runner.GetConsoleTail();
    EXPECT_EQ(runner.GetLastImage(), scenes / "ball.png");
}

TEST_F(WithPovRay, AnOptionPovRayRefusesIsSaidBeforeItStartsNamedAsTyped)
{
    // POV-Ray would stop at it, or take it for a request other than a
    // render and end well having rendered nothing.
    struct Case {
        const char* text;
        const char* said;
    };
    for (const Case& test : {
             Case { "+Zgarbage", "POV-Ray 3.7 does not take the option +Zgarbage: POV-Ray knows no option +Zgarbage." },
             Case { "+Wabc", "POV-Ray 3.7 does not take the option +Wabc: +W needs a whole number, not \"abc\"." },
             Case { "--version", "The option --version asks POV-Ray for its version, not for a render." },
             Case { "-h", "The option -h asks POV-Ray for its usage text, not for a render." },
             Case { "+GFmine.txt", "The option +GFmine.txt names POV-Ray's error file, which Scenecaster keeps" },
         }) {
        SCOPED_TRACE(test.text);
        // Replaces the words of the case before; the runner is the same throughout the loop.
        runner.SetExtraOptions(test.text);
        ASSERT_EQ(Render(), B_BAD_VALUE);
        EXPECT_FALSE(runner.LastErrorIsPovRays());
        // rfind() from position 0 can match only at the very start, so this asks whether the
        // message begins with the expected text and leaves the rest of it open.
        EXPECT_EQ(runner.GetLastErrorMsg().rfind(test.said, 0), 0u) << runner.GetLastErrorMsg();
        // No console text, and below it no file but the scene: POV-Ray was not started for any of
        // these.
        EXPECT_EQ(runner.GetConsoleTail(), "");
        EXPECT_EQ(testing_support::EntriesOf(scenes.Path()), std::vector<std::string>({ "ball.pov" }));
    }
}

TEST_F(WithPovRay, AWordWhollyInQuotesReachesPovRayAsTheOneOptionItHolds)
{
    // Typed as the README says, a word in quotes to keep its blank: POV-Ray
    // gets +O"<folder>/x.png", not the quotes, and writes the image there.
    // (A folder of plain letters: POV-Ray garbles others in a name given
    // from the root.)
    TemporaryFolder out { "/tmp" };
    std::string folder = out / "out dir";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // The quotes go round the whole word, option letters included, so the blank in "out dir" does
    // not split it.
    runner.SetExtraOptions(("\"+O" + folder + "/x.png\"").c_str());
    EXPECT_EQ(Render(), 0) << runner.GetLastErrorMsg() << runner.GetConsoleTail();
    // The image is where the user's word sends it, and none is written beside the scene, where it
    // would go without that word.
    EXPECT_TRUE(testing_support::Exists(folder + "/x.png"));
    EXPECT_FALSE(testing_support::Exists(scenes / "ball.png"));
}
