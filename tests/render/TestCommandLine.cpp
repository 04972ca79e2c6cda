/*
 * Checks what a Scenecaster hands to POV-Ray by letting a recorder named povray run in its place.
 * A test sets up a runner, starts it, waits for the report of its end and compares the record with
 * Defaults(), changed in the entries it cares about. In a record, entry 0 is the working folder
 * and entry 1 the executable, so the runner's argument n is at n + 1. The recorder has to be on
 * PATH before the runner is made. Other tests cover refused starts, the trace output and the
 * stored exit status.
 */
#include "render/Scenecaster.h"

#include "CapturedOutput.h"
#include "RenderTesting.h"
#include "RunFiles.h"
#include "ScopedVariable.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace render_testing;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

class CommandLine : public testing::Test {
protected:
    CommandLine()
        : scene(scenes / "glass.pov")
    {
    }

    // Runs one render with the stand-in; what it recorded: its working
    // folder, then its arguments, the run's number hidden and the paths as
    // POV-Ray reads them.
    std::vector<std::string> RecordedRun(Scenecaster& runner)
    {
        // Listening begins before Start so that the report cannot be missed, and the record is
        // read only after the report, when the run has ended and the record is complete.
        Listening listening(runner);
        povray.ForgetRecord();
        EXPECT_EQ(runner.Start(), 0);
        listening->WaitForReports(1);
        return testing_support::AsPovRayReadsThem(testing_support::WithRunNumbersHidden(povray.Record()));
    }

    // What a fresh runner passes for the scene.
    std::vector<std::string> Defaults() const
    {
        // The first entry is the real path since a process sees its folder with links resolved,
        // while +L keeps the text as given. The tests change entries by index: 2 is +I, 6 the
        // threshold, 10 the fatal error file, 11 +L, 12 the format.
        return { testing_support::RealPath(scenes.Path()), povray.Path(), "+I" + scene, "+W16", "+H16", "+Q9", "+A0.300000", "-P", "-D", "+B",
            testing_support::RunsFatalArgument(), "+L" + scenes.Path(), "+FN" };
    }

    // Declared first, so it is destroyed last and still watches while the other members are taken
    // down.
    Watchdog watchdog { "command line" };
    StandIn povray { "povray" };
    TemporaryFolder scenes;
    // Has to stay below scenes: members are made in the order they are declared, and the
    // constructor builds this from that folder.
    std::string scene;
};

std::string CurrentFolder()
{
    char folder[4096];
    return getcwd(folder, sizeof folder) ? folder : "";
}

}

TEST_F(CommandLine, AFreshRunnerPassesTheDefaultsFromTheScenesFolder)
{
    // Made after the stand-in went onto PATH: the first povray there is the
    // executable, as an absolute path.
    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    EXPECT_EQ(RecordedRun(runner), Defaults());
    EXPECT_EQ(runner.exitStatus, 0);
}

TEST_F(CommandLine, TheSummonerTracesEveryArgumentAndTheCount)
{
    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    runner.SetWidth(320);
    runner.SetHeight(240);
    std::vector<std::string> record;
    auto output = testing_support::Captured([&] {
        RecordedRun(runner);
        // Read again with the run's number left in, as the trace prints the arguments as they were
        // passed.
        record = povray.Record();
    });

    // Without the working folder in front, index 0 is the executable, and the count of 12 includes
    // it.
    std::vector<std::string> arguments(record.begin() + 1, record.end());
    ASSERT_EQ(arguments.size(), 12u);
    EXPECT_EQ(arguments[2], "+W320");
    EXPECT_EQ(arguments[3], "+H240");
    std::string expected;
    for (size_t i = 0; i < arguments.size(); ++i)
        expected += "argv[" + std::to_string(i) + "] = \"" + arguments[i] + "\"\n";
    expected += "argc = 12\n";
    EXPECT_EQ(output.out, expected);
    EXPECT_EQ(output.err, "");
}

// A null scene counts as none. Start answers -1 and leaves no thread, no process and no report
// behind, so a caller must not wait for one.
TEST_F(CommandLine, WithoutASceneThereIsNothingToStart)
{
    Scenecaster runner;
    Listening listening(runner);
    EXPECT_EQ(runner.Start(), -1);
    runner.SetFilename(nullptr);
    EXPECT_EQ(runner.Start(), -1);
    EXPECT_FALSE(runner.fileName.has_value());
    EXPECT_EQ(find_thread("POV-Ray summoner"), B_NAME_NOT_FOUND);
    EXPECT_TRUE(listening->ReportsSoFar().empty());
    EXPECT_TRUE(povray.Record().empty());
}

TEST_F(CommandLine, EachSetterOwnsOneArgumentAndIgnoresValuesOutOfRange)
{
    struct Case {
        const char* what;
        std::function<void(Scenecaster&)> apply;
        // Place among the runner's arguments, the executable being 0.
        size_t argument;
        // Empty when the defaults must stay as they are.
        std::string text;
    };
    // An ignored value is told from a reset by setting something else first. Buffer 0 and then -1
    // stays -B, and anti-aliasing off and then 11.5 stays -A, so both are ignored; format 1 and
    // then 7 gives +FN, so an unknown format goes back to the default.
    const std::vector<Case> cases = {
        { "width 320", [](Scenecaster& r) { r.SetWidth(320); }, 2, "+W320" },
        { "width 0", [](Scenecaster& r) { r.SetWidth(0); }, 2, "+W16" },
        { "width -5", [](Scenecaster& r) { r.SetWidth(-5); }, 2, "+W16" },
        { "height 240", [](Scenecaster& r) { r.SetHeight(240); }, 3, "+H240" },
        { "height 0", [](Scenecaster& r) { r.SetHeight(0); }, 3, "+H16" },
        { "quality 0", [](Scenecaster& r) { r.SetQuality(0); }, 4, "+Q0" },
        { "quality 11", [](Scenecaster& r) { r.SetQuality(11); }, 4, "+Q11" },
        { "quality 12", [](Scenecaster& r) { r.SetQuality(12); }, 4, "+Q9" },
        { "quality -1", [](Scenecaster& r) { r.SetQuality(-1); }, 4, "+Q9" },
        { "anti-aliasing off", [](Scenecaster& r) { r.SetAntiAlias(0.0f); }, 5, "-A" },
        { "anti-aliasing 0.3", [](Scenecaster& r) { r.SetAntiAlias(0.0f), r.SetAntiAlias(0.3f); }, 5, "+A0.300000" },
        { "anti-aliasing 11", [](Scenecaster& r) { r.SetAntiAlias(11.0f); }, 5, "+A11.000000" },
        { "anti-aliasing 11.5", [](Scenecaster& r) { r.SetAntiAlias(0.0f), r.SetAntiAlias(11.5f); }, 5, "-A" },
        { "anti-aliasing -0.1", [](Scenecaster& r) { r.SetAntiAlias(-0.1f); }, 5, "+A0.300000" },
        { "anti-aliasing NaN", [](Scenecaster& r) { r.SetAntiAlias(std::nanf("")); }, 5, "+A0.300000" },
        { "pause on", [](Scenecaster& r) { r.SetPause(true); }, 6, "+P" },
        { "display on", [](Scenecaster& r) { r.SetDisplay(true); }, 7, "+D" },
        { "display off again", [](Scenecaster& r) { r.SetDisplay(true), r.SetDisplay(false); }, 7, "-D" },
        { "buffer 0", [](Scenecaster& r) { r.SetBuffer(0); }, 8, "-B" },
        { "buffer 8", [](Scenecaster& r) { r.SetBuffer(0), r.SetBuffer(8); }, 8, "+B" },
        { "buffer -1", [](Scenecaster& r) { r.SetBuffer(0), r.SetBuffer(-1); }, 8, "-B" },
        { "fatal file with a folder", [](Scenecaster& r) { r.SetFatalStreamFile("/var/tmp/errors.txt"); }, 9,
            testing_support::RunsFatalArgument("errors.txt") },
        { "fatal file without an extension", [](Scenecaster& r) { r.SetFatalStreamFile("fatal"); }, 9,
            testing_support::RunsFatalArgument("fatal") },
        { "fatal file null", [](Scenecaster& r) { r.SetFatalStreamFile(nullptr); }, 9,
            testing_support::RunsFatalArgument() },
        { "library folder", [](Scenecaster& r) { r.SetLibraryPath("/"); }, 10, "+L/" },
        { "format 1", [](Scenecaster& r) { r.SetOutputFormat(1); }, 11, "+FC" },
        { "format 2", [](Scenecaster& r) { r.SetOutputFormat(2); }, 11, "+FT" },
        { "format 3", [](Scenecaster& r) { r.SetOutputFormat(3); }, 11, "+FP" },
        { "format 7", [](Scenecaster& r) { r.SetOutputFormat(1), r.SetOutputFormat(7); }, 11, "+FN" },
        { "format -1", [](Scenecaster& r) { r.SetOutputFormat(1), r.SetOutputFormat(-1); }, 11, "+FN" },
        { "output name", [](Scenecaster& r) { r.SetOutputFilename("other.png"); }, 11, "+FN" },
        { "executable null", [](Scenecaster& r) { r.SetPovRayPath(nullptr); }, 0, "" },
        { "library null", [](Scenecaster& r) { r.SetLibraryPath(nullptr); }, 10, "" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Scenecaster runner;
        runner.SetFilename(scene.c_str());
        // Applied after SetFilename, which sets the library folder from the scene, so the library
        // cases have the last word.
        test.apply(runner);
        std::vector<std::string> expected = Defaults();
        if (!test.text.empty())
            expected[test.argument + 1] = test.text;
        std::vector<std::string> recorded = RecordedRun(runner);
        if (test.argument == 10 && !test.text.empty()) {
            expected[0] = "/";  // POV-Ray runs in the library folder
            // From there, a scene in a folder whose path POV-Ray cannot
            // read comes through a link to its folder, gone with the run.
            if (!testing_support::IsAscii(scene) && recorded.size() > 2 && recorded[2].ends_with("/glass.pov")
                && testing_support::IsAscii(recorded[2]))
                expected[2] = recorded[2];
        }
        EXPECT_EQ(recorded, expected);
    }
}

TEST_F(CommandLine, TheThresholdIgnoresTheLocalesDecimalComma)
{
    // A German number format, built for this test alone.
    TemporaryFolder locales;
    std::string build = "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8") + "' >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0)
        GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
    ScopedVariable path("LOCPATH", locales.Path());
    ASSERT_NE(setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    char printed[32];
    std::snprintf(printed, sizeof printed, "%f", 0.3);
    // Proves that the comma is really in force; otherwise the test could pass without having
    // tested anything.
    EXPECT_STREQ(printed, "0,300000");

    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    // Another value first, so that 0.3 is set anew under the German format and is not just the
    // default left in place.
    runner.SetAntiAlias(11.0f);
    runner.SetAntiAlias(0.3f);
    // The locale belongs to the whole process, so it goes back before the run and the tests that
    // follow.
    setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(RecordedRun(runner), Defaults());
}

TEST_F(CommandLine, ASecondSceneReplacesTheInputAndTheFolder)
{
    TemporaryFolder other;
    std::string second = other / "second.pov";
    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    runner.SetFilename(second.c_str());
    std::vector<std::string> expected = Defaults();
    // Three entries follow the scene: the working folder, the input and the library path. If one
    // stayed behind, POV-Ray would look in the first scene's folder.
    expected[0] = testing_support::RealPath(other.Path());
    expected[2] = "+I" + second;
    expected[11] = "+L" + other.Path();
    EXPECT_EQ(RecordedRun(runner), expected);
    EXPECT_EQ(runner.fileName, second);
}

TEST_F(CommandLine, ARelativeScenePathIsTakenFromTheProgramsFolder)
{
    // A scene path edited by hand into the recent scenes: POV-Ray runs in
    // the scene's folder, where the same text would name another file.
    std::string folder = scenes / "sub";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string before = CurrentFolder();
    ASSERT_EQ(chdir(scenes.Path().c_str()), 0);
    Scenecaster runner;
    runner.SetFilename("sub/glass.pov");
    // Back before the run: the relative path can only come out right if SetFilename made it
    // absolute when it was called.
    ASSERT_EQ(chdir(before.c_str()), 0);
    std::vector<std::string> expected = Defaults();
    expected[0] = testing_support::RealPath(folder);
    expected[2] = "+I" + folder + "/glass.pov";
    expected[11] = "+L" + folder;
    EXPECT_EQ(RecordedRun(runner), expected);
    EXPECT_EQ(runner.fileName, folder + "/glass.pov");
}

TEST_F(CommandLine, EveryRunNamesAFatalErrorFileOfItsOwn)
{
    // Two runners of one process rendering in one folder, and a second run
    // of the first: no two runs name the same file, as no two copies of the
    // program do, their process ids differing.
    Scenecaster first;
    Scenecaster second;
    first.SetFilename(scene.c_str());
    second.SetFilename((scenes / "other.pov").c_str());
    std::vector<std::string> names;
    // The first runner comes twice, so the third round is its second run. The names are compared
    // with their numbers in; with the number hidden they are all alike.
    for (Scenecaster* runner : { &first, &second, &first }) {
        RecordedRun(*runner);
        std::string argument = povray.Record().at(10);
        EXPECT_EQ(testing_support::WithRunNumberHidden(argument), testing_support::RunsFatalArgument());
        EXPECT_EQ(std::count(names.begin(), names.end(), argument), 0) << argument;
        names.push_back(argument);
    }
}

TEST_F(CommandLine, APathWithoutAParentKeepsTheFolderBefore)
{
    // Fresh, the folder entry is empty, so the vector ends after the fatal
    // file and POV-Ray runs where the application does.
    Scenecaster fresh;
    fresh.SetFilename("/");
    std::vector<std::string> shortened = Defaults();
    // Keeps entries 0 to 10, up to the fatal error file: the arguments end at the first empty one,
    // so +L and the format after it are not passed.
    shortened.resize(11);
    shortened[0] = testing_support::RealPath(CurrentFolder());
    shortened[2] = "+I/";
    EXPECT_EQ(RecordedRun(fresh), shortened);

    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    // An empty path changes the input but has no folder to give, so the working folder and +L stay
    // those of the scene before.
    runner.SetFilename("");
    std::vector<std::string> kept = Defaults();
    kept[2] = "+I";
    EXPECT_EQ(RecordedRun(runner), kept);
}

TEST_F(CommandLine, AnAwkwardScenePathArrivesAsOneArgumentThatPovRayReadsAsOnePath)
{
    // POV-Ray reads each argument again as option text: a path with its
    // separators or quotes must come quoted, in the kind of quote it does
    // not hold, and one with bytes outside ASCII by a way it reads; the
    // record is read as POV-Ray reads it.
    struct Case {
        std::string folder;
        std::string leaf;
    };
    // Some names hold commands that would leave a file called pwned if a shell ever read them, and
    // the last one ends in what POV-Ray would take for a size and an output option if it split the
    // name at its spaces.
    const std::vector<Case> cases = {
        { "nön-ÄSCII-✓-$(touch-pwned)-`touch-pwned`", "plain,{so}(far)%s.pov" },
        { "it's $(touch pwned); `touch pwned`", "my scene; rm -rf x.pov" },
        { "say \"cheese\" #1", "a=b [c].pov" },
        { "tab\tand\nnewline", "scene.pov" },
        { "plain", "options too.pov +W8 +O.." },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.folder + "/" + test.leaf);
        std::string folder = scenes / test.folder;
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        std::string awkward = folder + "/" + test.leaf;
        testing_support::WriteFile(awkward, "");
        Scenecaster runner;
        runner.SetFilename(awkward.c_str());
        std::vector<std::string> expected = Defaults();
        expected[0] = testing_support::RealPath(folder);
        expected[2] = "+I" + awkward;
        expected[11] = "+L" + folder;
        EXPECT_EQ(RecordedRun(runner), expected);
        EXPECT_FALSE(testing_support::Exists(folder + "/pwned"));
    }
    EXPECT_FALSE(testing_support::Exists(scenes / "pwned"));
    EXPECT_FALSE(testing_support::Exists(CurrentFolder() + "/pwned"));
}

// Start still returns 0, because the path is refused in the run's own thread; the refusal reaches
// the listener as B_BAD_VALUE and the user through GetLastErrorMsg, and the recorder is never
// called.
TEST_F(CommandLine, APathWithBothKindsOfQuoteIsNeverGivenToPovRay)
{
    std::string folder = scenes / "it's \"both\"";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string awkward = folder + "/scene.pov";
    Scenecaster runner;
    runner.SetFilename(awkward.c_str());
    {
        // In a block of its own, since RecordedRun at the end makes another Listening for this
        // runner.
        Listening listening(runner);
        auto output = testing_support::Captured([&] {
            ASSERT_EQ(runner.Start(), 0);
            listening->WaitForReports(1);
        });
        EXPECT_EQ(output.out, "");
        EXPECT_EQ(output.err, "Scenecaster::ThreadMain() : path not given to POV-Ray\n");
        EXPECT_EQ(listening->ReportsSoFar(), std::vector<status_t>({ B_BAD_VALUE }));
        EXPECT_EQ(runner.GetLastErrorMsg(),
            "POV-Ray cannot be given " + awkward + ": its command line takes no path that holds both ' and \"");
        EXPECT_TRUE(povray.Record().empty());
        // Nothing runs, so there is nothing to stop.
        runner.Stop();

        // The folder alone is refused too.
        runner.SetFilename(scene.c_str());
        // Comes after SetFilename, which would set the library folder back to the scene's.
        runner.SetLibraryPath(folder.c_str());
        testing_support::Captured([&] {
            ASSERT_EQ(runner.Start(), 0);
            // Two, as the reports of both runs are counted together.
            listening->WaitForReports(2);
        });
        EXPECT_TRUE(povray.Record().empty());
    }
    // A scene POV-Ray can be given runs again.
    runner.SetLibraryPath(scenes.Path().c_str());
    EXPECT_EQ(RecordedRun(runner), Defaults());
}

TEST_F(CommandLine, AScenePathLongerThanTheFormattingAreaArrivesWhole)
{
    std::string folder = scenes.Path();
    // Each round adds 201 characters in a name below the usual limit of 255 bytes. From a path of
    // 20 characters it takes five rounds: 20 + 5 * 201 = 1025.
    while (folder.size() < 1000) {
        folder += "/" + std::string(200, 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    std::string deep = folder + "/" + std::string(100, 's') + ".pov";
    Scenecaster runner;
    runner.SetFilename(deep.c_str());
    runner.SetLibraryPath(folder.c_str());
    std::vector<std::string> expected = Defaults();
    expected[0] = testing_support::RealPath(folder);
    expected[2] = "+I" + deep;
    expected[11] = "+L" + folder;
    EXPECT_EQ(RecordedRun(runner), expected);
}

TEST_F(CommandLine, TheExitStatusIsStoredBeforeTheTargetHears)
{
    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    Listening listening(runner);
    {
        // Holds for this block only, so the second run ends with the recorder's usual 0.
        ScopedVariable status("RECORDER_STATUS", "3");
        ASSERT_EQ(runner.Start(), 0);
        EXPECT_EQ(listening->WaitForReports(1), std::vector<status_t>({ 3 }));
    }
    ASSERT_EQ(runner.Start(), 0);
    EXPECT_EQ(listening->WaitForReports(2), std::vector<status_t>({ 3, 0 }));
    // Read straight after the report with no further wait, which is right only because the status
    // is stored first.
    EXPECT_EQ(runner.exitStatus, 0);
}
