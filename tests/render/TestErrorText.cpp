#include "render/Scenecaster.h"

#include "CapturedOutput.h"
#include "RenderTesting.h"
#include "RunFiles.h"
#include "ScopedVariable.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace render_testing;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

class ErrorText : public testing::Test {
protected:
    ErrorText()
        : scene(testing_support::WriteScene(scenes.Path(), "glass.pov", testing_support::GlassScene))
    {
        runner.SetFilename(scene.c_str());
    }

    Watchdog watchdog { "error text" };
    StandIn povray { "povray" };
    TemporaryFolder scenes;
    std::string scene;
    Scenecaster runner;
};

}

TEST_F(ErrorText, IsWhatTheRunsOwnFatalFileHeldUpToItsFirstStop)
{
    struct Case {
        const char* what;
        std::optional<std::string> contents;  // nothing: no file
        // The whole message expected, compared byte for byte.
        std::string text;
    };
    const std::string parseError = "File: " + scene + "  Line: 3\nParse Error: No matching } in 'sphere'\n";
    const std::string longer(3000, 'a');
    // The text ends after a byte 0xFF but before a zero byte: "abc", 0xFF, "def" gives four bytes,
    // "abc", 0, "def" gives three. 2046 letters and a 0xFF fill the 2047 bytes exactly, so that
    // 0xFF is still kept. The explicit length 7 carries the zero byte into the string, and the
    // split literals keep "def" and "cc" from being read as further hex digits.
    const std::vector<Case> cases = {
        { "POV-Ray's text", parseError, parseError },
        { "no file", std::nullopt, "" },
        { "an empty file", std::string(), "" },
        { "longer than the area", longer, std::string(2047, 'a') },
        { "a byte 0xFF", std::string("abc\xff" "def", 7), "abc\xff" },
        { "0xFF as the last byte read", std::string(2046, 'b') + "\xff" "cc", std::string(2046, 'b') + "\xff" },
        { "a zero byte", std::string("abc\0def", 7), "abc" },
    };
    // What an earlier version of the program, or an earlier day, left
    // beside the scene is nobody's text now.
    testing_support::WriteFile(scenes / "povrayfatal.txt", "Parse Error: from an earlier day");
    // Kept apart from the scene's folder, whose entries are compared after each run.
    testing_support::TemporaryFolder texts;
    Listening listening(runner);
    ScopedVariable status("RECORDER_STATUS", "1");
    size_t reports = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        testing_support::WriteFile(texts / "text", test.contents.value_or(""));
        // The text file is written in either case, empty when there are no contents, so this
        // variable alone tells "no file" from "an empty file".
        ScopedVariable file("RECORDER_FILE", test.contents ? "+GF" : "");
        ScopedVariable from("RECORDER_FILE_FROM", texts / "text");
        ASSERT_EQ(runner.Start(), 0);
        // The count is of all reports since listening began, not of this run's, hence the counter
        // kept outside the loop.
        listening->WaitForReports(++reports);
        EXPECT_EQ(runner.GetLastErrorMsg(), test.text);
        // True also where the text is empty: a run that failed without a word still counts as
        // POV-Ray's own error.
        EXPECT_TRUE(runner.LastErrorIsPovRays());
        // Read once and gone: only the scene and the old file are left.
        EXPECT_EQ(testing_support::EntriesOf(scenes.Path()), std::vector<std::string>({ "glass.pov", "povrayfatal.txt" }));
    }
}

TEST_F(ErrorText, FollowsTheFatalFilesNameIntoTheScenesFolder)
{
    // Only the last part of this path is used. The file is made beside the scene under a name of
    // the run's own, so the older errors.txt there is neither read nor removed.
    runner.SetFatalStreamFile("/var/tmp/errors.txt");
    testing_support::WriteFile(scenes / "errors.txt", "a file of the same name");
    testing_support::WriteFile(scenes / "povrayfatal.txt", "the old name");
    Listening listening(runner);
    ScopedVariable status("RECORDER_STATUS", "1");
    ScopedVariable file("RECORDER_FILE", "+GF");
    ScopedVariable text("RECORDER_FILE_TEXT", "from this run's file");
    ASSERT_EQ(runner.Start(), 0);
    listening->WaitForReports(1);
    EXPECT_EQ(runner.GetLastErrorMsg(), "from this run's file");
    // The name holds numbers that differ from run to run, so they are masked before comparing.
    EXPECT_EQ(testing_support::WithRunNumbersHidden(povray.Record()).at(10),
        testing_support::RunsFatalArgument("errors.txt"));
    EXPECT_EQ(testing_support::EntriesOf(scenes.Path()), std::vector<std::string>({ "errors.txt", "glass.pov", "povrayfatal.txt" }));
}

TEST_F(ErrorText, IsWhatPovRayWroteDuringTheRun)
{
    Listening listening(runner);
    ScopedVariable status("RECORDER_STATUS", "1");
    ScopedVariable file("RECORDER_FILE", "+GF");
    ScopedVariable text("RECORDER_FILE_TEXT", "Parse Error: written in the working folder");
    ASSERT_EQ(runner.Start(), 0);
    // The statuses come back as a list, so this checks both the exit status and that there was a
    // single report.
    EXPECT_EQ(listening->WaitForReports(1), std::vector<status_t>({ 1 }));
    EXPECT_EQ(runner.GetLastErrorMsg(), "Parse Error: written in the working folder");
}

TEST_F(ErrorText, StaysTheRunsWhenTheSceneChangesDuringIt)
{
    // The user picks another scene from the recent scenes while POV-Ray
    // still works on the first; the other's folder holds an old error file.
    TemporaryFolder other;
    std::string second = other / "second.pov";
    testing_support::WriteFile(other / "povrayfatal.txt", "Parse Error: the other scene's, from an earlier day");
    Listening listening(runner);
    ScopedVariable status("RECORDER_STATUS", "1");
    ScopedVariable sleep("RECORDER_SLEEP", "1");
    ScopedVariable file("RECORDER_FILE", "+GF");
    ScopedVariable text("RECORDER_FILE_TEXT", "Parse Error: the first scene's");
    ASSERT_EQ(runner.Start(), 0);
    WaitUntil([&] { return !povray.Record().empty(); });
    runner.SetFilename(second.c_str());
    listening->WaitForReports(1);
    EXPECT_EQ(runner.GetLastErrorMsg(), "Parse Error: the first scene's");
    // The run's own file was read and removed in the first scene's folder, while the old file in
    // the other folder was left alone.
    EXPECT_EQ(testing_support::EntriesOf(scenes.Path()), std::vector<std::string>({ "glass.pov" }));
    EXPECT_EQ(testing_support::EntriesOf(other.Path()), std::vector<std::string>({ "povrayfatal.txt" }));
}

TEST_F(ErrorText, AFailedLaunchIsReportedWithTheExecutableAndTheReason)
{
    std::string plain = scenes / "not-a-program";
    testing_support::WriteFile(plain, "#!/bin/sh\n");
    // With no execute bit for anyone, even root is refused. A folder, the last case, cannot be
    // executed either and gives the same error.
    chmod(plain.c_str(), 0644);
    struct Case {
        std::string executable;
        status_t status;
        const char* reason;
    };
    const std::vector<Case> cases = {
        { scenes / "missing/povray", B_ENTRY_NOT_FOUND, "No such file or directory" },
        { plain, B_PERMISSION_DENIED, "Permission denied" },
        { scenes.Path(), B_PERMISSION_DENIED, "Permission denied" },
    };
    Listening listening(runner);
    size_t reports = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.executable);
        runner.SetPovRayPath(test.executable.c_str());
        // The wait belongs inside the capture, since the error line is written by the runner's
        // thread and not by Start(). A failed ASSERT in here leaves only the lambda, not the test.
        auto output = testing_support::Captured([&] {
            ASSERT_EQ(runner.Start(), 0);
            listening->WaitForReports(++reports);
        });
        EXPECT_EQ(output.err, "Scenecaster::ThreadMain() : load_image() error\n");
        EXPECT_EQ(runner.exitStatus, test.status);
        EXPECT_EQ(listening->ReportsSoFar().back(), test.status);
        EXPECT_EQ(runner.GetLastErrorMsg(), "POV-Ray could not be started: " + test.executable + ": " + test.reason);
        EXPECT_FALSE(runner.LastErrorIsPovRays());
        // Nothing runs any more, so there is nothing to stop.
        runner.Stop();
    }

    // The next run that starts speaks for itself again.
    runner.SetPovRayPath(povray.Path().c_str());
    ASSERT_EQ(runner.Start(), 0);
    EXPECT_EQ(listening->WaitForReports(++reports).back(), 0);
    // A run that goes well clears the message the failed launches left.
    EXPECT_EQ(runner.GetLastErrorMsg(), "");
    EXPECT_EQ(povray.Record().at(1), povray.Path());
}

TEST_F(ErrorText, AMissingSceneFolderIsNamedAndPovRayIsNotStarted)
{
    // The scene's folder went after the scene was chosen (a recent scene of
    // a folder since removed), or a file now stands in its place.
    struct Case {
        const char* what;
        // Puts the case's obstacle, if it has one, at the folder's path before the scene is
        // chosen.
        std::function<void(const std::string& folder)> make;
        status_t status;
    };
    const std::vector<Case> cases = {
        { "removed", [](const std::string&) {}, B_ENTRY_NOT_FOUND },
        { "a file in its place", [](const std::string& folder) { testing_support::WriteFile(folder, ""); },
            B_NOT_A_DIRECTORY },
    };
    Listening listening(runner);
    size_t reports = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::string folder = scenes / "gone";
        test.make(folder);
        runner.SetFilename((folder + "/scene.pov").c_str());
        auto output = testing_support::Captured([&] {
            ASSERT_EQ(runner.Start(), 0);
            listening->WaitForReports(++reports);
        });
        EXPECT_EQ(output.out, "");
        // The console line is the same for every unusable folder; the exit status tells the cases
        // apart.
        EXPECT_EQ(output.err, "Scenecaster::ThreadMain() : scene folder not writable\n");
        EXPECT_EQ(runner.exitStatus, test.status);
        EXPECT_EQ(runner.GetLastErrorMsg(), "The scene's folder " + folder + " does not exist.");
        EXPECT_FALSE(runner.LastErrorIsPovRays());
        EXPECT_TRUE(povray.Record().empty());
        // Takes away the file of the second case. After the first there is nothing to remove, and
        // the failure is of no account.
        unlink(folder.c_str());
    }
}

TEST_F(ErrorText, ASceneFolderThatCannotBeWrittenIsNamedAndPovRayIsNotStarted)
{
    // POV-Ray started there would fail over its own error file. Permissions
    // keep every user but root out; a read-only mount keeps root out too,
    // and is given by scripts/run-with-read-only-folder.
    struct Case {
        std::string what;
        std::string folder;  // as the scene is chosen in it
        std::string fill;    // where the scene is written
    };
    std::vector<Case> cases;
    std::string locked = scenes / "locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    chmod(locked.c_str(), 0555);
    // For root this check succeeds despite mode 0555, so the case is left out rather than failing.
    if (access(locked.c_str(), W_OK) != 0)
        cases.push_back({ "a folder without write permission", locked, locked });
    const char* view = std::getenv("KIT_TEST_READONLY_DIR");
    const char* source = std::getenv("KIT_TEST_READONLY_SOURCE");
    // Both paths are needed: the scene is written through the source and chosen through the
    // read-only view.
    if (view && source)
        cases.push_back({ "a read-only mount", view, source });
    if (cases.empty()) {
        chmod(locked.c_str(), 0755);
        GTEST_SKIP() << "root writes into any folder: the read-only mount is tested under "
                        "scripts/run-with-read-only-folder";
    }

    Listening listening(runner);
    size_t reports = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Opened so that the scene can be written; the locked folder is closed again before the
        // run, the mount's source is not.
        chmod(test.fill.c_str(), 0755);
        testing_support::WriteFile(test.fill + "/scene.pov", "sphere { 0, 1 }\n");
        if (test.fill == locked)
            chmod(locked.c_str(), 0555);
        runner.SetFilename((test.folder + "/scene.pov").c_str());
        auto output = testing_support::Captured([&] {
            ASSERT_EQ(runner.Start(), 0);
            listening->WaitForReports(++reports);
        });
        EXPECT_EQ(output.out, "");
        EXPECT_EQ(output.err, "Scenecaster::ThreadMain() : scene folder not writable\n");
        // No exact value is asked for: the system refuses a locked folder and a read-only mount
        // with different errors, EACCES and EROFS.
        EXPECT_NE(runner.exitStatus, 0);
        // The three escaped bytes are a right arrow in UTF-8. The blank after them also ends the
        // last escape, which would otherwise take in the F of "Folder".
        EXPECT_EQ(runner.GetLastErrorMsg(),
            "The scene's folder " + test.folder + " cannot be written to, so POV-Ray cannot save the image "
            "there. To render it elsewhere, choose a folder with More... \xE2\x86\x92 Folder.");
        EXPECT_FALSE(runner.LastErrorIsPovRays());
        EXPECT_TRUE(povray.Record().empty());
        // Finding out whether the folder can be written to must leave nothing behind in it.
        EXPECT_EQ(testing_support::EntriesOf(test.fill), std::vector<std::string>({ "scene.pov" }));
    }
    // Without write permission on the folder, the scene in it could not be deleted by an ordinary
    // user.
    chmod(locked.c_str(), 0755);

    // A folder it may write to renders again.
    runner.SetFilename(scene.c_str());
    ASSERT_EQ(runner.Start(), 0);
    EXPECT_EQ(listening->WaitForReports(++reports).back(), 0);
    EXPECT_FALSE(povray.Record().empty());
}

TEST_F(ErrorText, ARenderCancelledInPovRaysDisplayIsSaidSo)
{
    // POV-Ray 3.7 exits with 2 when the window of its display is closed,
    // and then says no more than "Render cancelled by user". Without its
    // display only a signal from outside cancels it: its words stand.
    struct Case {
        const char* what;
        bool display;
        const char* fatalText;  // null: an empty fatal-error file
        std::string text;
        bool povRays;
    };
    // The program's own sentence takes the place of POV-Ray's words only when status 2, a display
    // and an empty fatal text come together. The second case lacks the display and the third has a
    // text, so both keep what POV-Ray left, even if that is nothing.
    const std::vector<Case> cases = {
        { "display closed", true, nullptr, "The render was cancelled in POV-Ray's display.", false },
        { "cancelled from outside", false, nullptr, "", true },
        { "an error of its own", true, "Parse Error: in the display's run", "Parse Error: in the display's run", true },
    };
    Listening listening(runner);
    // The same status for all cases, so only the display and the text decide.
    ScopedVariable status("RECORDER_STATUS", "2");
    ScopedVariable file("RECORDER_FILE", "+GF");
    size_t reports = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ScopedVariable text("RECORDER_FILE_TEXT", test.fatalText ? test.fatalText : "");
        runner.SetDisplay(test.display);
        ASSERT_EQ(runner.Start(), 0);
        EXPECT_EQ(listening->WaitForReports(++reports).back(), 2);
        EXPECT_EQ(runner.GetLastErrorMsg(), test.text);
        EXPECT_EQ(runner.LastErrorIsPovRays(), test.povRays);
    }
}
