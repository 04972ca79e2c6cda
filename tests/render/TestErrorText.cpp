#include "render/Scenecaster.h"

#include "CapturedOutput.h"
#include "RenderTesting.h"
#include "ScopedVariable.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace render_testing;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

class ErrorText : public testing::Test {
protected:
    ErrorText()
        : scene(scenes / "glass.pov")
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

TEST_F(ErrorText, IsTheFatalFileInTheScenesFolderUpToItsFirstStop)
{
    struct Case {
        const char* what;
        std::optional<std::string> contents;  // nothing: no file
        std::string text;
    };
    const std::string parseError = "File: " + scene + "  Line: 3\nParse Error: No matching } in 'sphere'\n";
    const std::string longer(3000, 'a');
    const std::vector<Case> cases = {
        { "POV-Ray's text", parseError, parseError },
        { "no file", std::nullopt, "" },
        { "an empty file", std::string(), "" },
        { "longer than the area", longer, std::string(2047, 'a') },
        { "a byte 0xFF", std::string("abc\xff" "def", 7), "abc\xff" },
        { "0xFF as the last byte read", std::string(2046, 'b') + "\xff" "cc", std::string(2046, 'b') + "\xff" },
        { "a zero byte", std::string("abc\0def", 7), "abc" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        unlink((scenes / "povrayfatal.txt").c_str());
        if (test.contents)
            testing_support::WriteFile(scenes / "povrayfatal.txt", *test.contents);
        EXPECT_EQ(runner.GetLastErrorMsg(), test.text);
    }
}

TEST_F(ErrorText, FollowsTheFatalFilesNameIntoTheScenesFolder)
{
    runner.SetFatalStreamFile("/var/tmp/errors.txt");
    testing_support::WriteFile(scenes / "errors.txt", "from the scene's folder");
    testing_support::WriteFile(scenes / "povrayfatal.txt", "the old name");
    EXPECT_EQ(runner.GetLastErrorMsg(), "from the scene's folder");
}

TEST_F(ErrorText, IsWhatPovRayWroteDuringTheRun)
{
    Listening listening(runner);
    ScopedVariable status("RECORDER_STATUS", "1");
    ScopedVariable file("RECORDER_FILE", "povrayfatal.txt");
    ScopedVariable text("RECORDER_FILE_TEXT", "Parse Error: written in the working folder");
    ASSERT_EQ(runner.Start(), 0);
    EXPECT_EQ(listening->WaitForReports(1), std::vector<status_t>({ 1 }));
    EXPECT_EQ(runner.GetLastErrorMsg(), "Parse Error: written in the working folder");
}

TEST_F(ErrorText, AFailedLaunchIsReportedWithTheExecutableAndTheReason)
{
    std::string plain = scenes / "not-a-program";
    testing_support::WriteFile(plain, "#!/bin/sh\n");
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
        auto output = testing_support::Captured([&] {
            ASSERT_EQ(runner.Start(), 0);
            listening->WaitForReports(++reports);
        });
        EXPECT_EQ(output.err, "Scenecaster::ThreadMain() : load_image() error\n");
        EXPECT_EQ(runner.exitStatus, test.status);
        EXPECT_EQ(listening->ReportsSoFar().back(), test.status);
        EXPECT_EQ(runner.GetLastErrorMsg(), "POV-Ray could not be started: " + test.executable + ": " + test.reason);
        // Nothing runs any more, so there is nothing to stop.
        runner.Stop();
    }

    // The next run that starts speaks for itself again.
    runner.SetPovRayPath(povray.Path().c_str());
    testing_support::WriteFile(scenes / "povrayfatal.txt", "");
    ASSERT_EQ(runner.Start(), 0);
    EXPECT_EQ(listening->WaitForReports(++reports).back(), 0);
    EXPECT_EQ(runner.GetLastErrorMsg(), "");
    EXPECT_EQ(povray.Record().at(1), povray.Path());
}
