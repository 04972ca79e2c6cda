// POV-Ray failing the program from outside: killed in mid-render, or not
// there at all. Either way the user is told, the button is "Render" again,
// and the program still quits normally.
#include "DrivenProgram.h"
#include "SettingsFolder.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>

using e2e_testing::DrivenProgram;
using settings_testing::SettingsFolder;
using testing_support::Watchdog;
using testing_support::XvfbServer;

namespace {

constexpr const char* LeadIn = "POV-Ray returned an error with the following message :";

// A scene that keeps POV-Ray busy, in a folder of the test's home.
std::string SlowSceneIn(const SettingsFolder& settings)
{
    return testing_support::WriteScene(settings.HomeFolder() + "/scenes", "slow.pov", testing_support::SlowScene);
}

// Enter in the main window starts a render that runs until it is stopped:
// what the button does when it reads "Render". Enter again stops it.
void ExpectRenderAndStopStillWork(DrivenProgram& program)
{
    program.Press(program.MainWindow(), "Return");
    testing_support::WaitUntil([&] { return !program.PovRaysRunning().empty(); });
    program.Type("Return");
    testing_support::WaitUntil([&] { return program.Children().empty(); });
}

}

TEST(PovRayFaults, KilledInMidRenderTheAlertComesAndTheButtonReadsRenderAgain)
{
    Watchdog watchdog("POV-Ray killed in mid-render", std::chrono::seconds(120));
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    SettingsFolder settings;
    DrivenProgram program(server, { SlowSceneIn(settings) });
    ASSERT_TRUE(program.Process().Started());
    ASSERT_FALSE(program.MainWindow().empty()) << program.Process().Errors();

    program.Press(program.MainWindow(), "Return");
    std::vector<pid_t> running;
    testing_support::WaitUntil([&] {
        running = program.PovRaysRunning();
        return !running.empty();
    });
    ASSERT_EQ(running.size(), 1u);
    ASSERT_EQ(kill(running.front(), SIGKILL), 0);

    std::string alert = program.WaitForAlert();
    // POV-Ray left no error file. What it last wrote stands in for one, if
    // it wrote anything before it was killed.
    std::string text = program.AlertText(alert);
    EXPECT_EQ(text.rfind(LeadIn, 0), 0u) << text;
    program.AnswerAlert(alert);

    ExpectRenderAndStopStillWork(program);
    EXPECT_EQ(program.Close(), 0) << program.Process().Errors();
    // Two renders asked for, one stop: the killed render ended without one.
    std::string output = program.Process().Output();
    EXPECT_EQ(e2e_testing::Occurrences(output, "[Raydock::MessageReceived] ZV_START_RENDER\n"), 2u) << output;
    EXPECT_EQ(e2e_testing::Occurrences(output, "[Raydock::MessageReceived] ZV_STOP_RENDER\n"), 1u) << output;
}

TEST(PovRayFaults, MissingTheAlertNamesTheExecutableAndWhyAndTheButtonReadsRenderAgain)
{
    if (!e2e_testing::PrivateMountsAllowed())
        GTEST_SKIP() << "user namespaces are not available here";
    Watchdog watchdog("POV-Ray missing", std::chrono::seconds(120));
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    SettingsFolder settings;
    // An empty folder over /usr/bin, for the program alone: no povray on its
    // search path, nor where it looks when the search path has none.
    DrivenProgram program(server, { SlowSceneIn(settings) },
        e2e_testing::InPrivateMounts("mount -t tmpfs tmpfs /usr/bin"));
    ASSERT_TRUE(program.Process().Started());
    ASSERT_FALSE(program.MainWindow().empty()) << program.Process().Errors();

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(testing::Message() << "attempt " << attempt);
        // A second alert shows that the button read "Render" again: from
        // "Stop!" Enter would only have asked for a stop.
        program.Press(program.MainWindow(), "Return");
        std::string alert = program.WaitForAlert();
        // The program's own reason, without POV-Ray's lead-in: POV-Ray said
        // nothing.
        EXPECT_EQ(program.AlertText(alert), "POV-Ray could not be started: /usr/bin/povray: No such file or directory");
        program.AnswerAlert(alert);
    }
    EXPECT_EQ(program.Children(), std::vector<pid_t>());
    EXPECT_EQ(program.Close(), 0) << program.Process().Errors();
    EXPECT_EQ(testing_support::ProcessesIn("/usr/bin/povray", settings.HomeFolder() + "/scenes"), std::vector<int>());
    std::string errors = program.Process().Errors();
    EXPECT_EQ(e2e_testing::Occurrences(errors, "Scenecaster::ThreadMain() : load_image() error\n"), 2u) << errors;
}
