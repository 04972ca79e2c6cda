// A thousand renders started and stopped with Enter in the program's window
// against a render that would take minutes: every stop leaves no POV-Ray,
// and the program ends up with the descriptors and threads it began with.
#include "DrivenProgram.h"
#include "SettingsFolder.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

using e2e_testing::DrivenProgram;
using settings_testing::SettingsFolder;
using testing_support::Watchdog;
using testing_support::XvfbServer;

TEST(RenderStopCycles, AThousandLeaveNoPovRayAndNothingOpenBehind)
{
    constexpr int Cycles = 1000;
    Watchdog watchdog("1,000 Render/Stop! cycles", std::chrono::seconds(170));
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    SettingsFolder settings;
    std::string folder = settings.HomeFolder() + "/scenes";
    std::string scene = testing_support::WriteScene(folder, "slow.pov", testing_support::SlowScene);

    DrivenProgram program(server, { scene });
    ASSERT_TRUE(program.Process().Started());
    std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Process().Errors();
    program.Activate(window);
    const int descriptorsAtStart = program.OpenDescriptors();
    const int threadsAtStart = program.Threads();

    for (int cycle = 0; cycle < Cycles; ++cycle) {
        if (cycle % 2 == 0) {
            // Stopped while POV-Ray renders. The POV-Ray the cycle before
            // may have been started just before its stop, and killed: on a
            // busy machine it can take a moment to be gone, and this cycle
            // counts its own.
            testing_support::WaitUntil([&] { return program.PovRaysRunning().empty(); });
            program.Type("Return");
            std::vector<pid_t> running;
            testing_support::WaitUntil([&] {
                running = program.PovRaysRunning();
                return !running.empty();
            });
            ASSERT_EQ(running.size(), 1u) << "cycle " << cycle;
            program.Type("Return");
            testing_support::WaitUntil([&] { return program.PovRaysRunning().empty(); });
        } else {
            // Stopped before POV-Ray has even been started, or just after.
            program.Type("Return Return");
        }
    }

    // Every request has been handled once both trace lines are all there.
    std::string output;
    testing_support::WaitUntil([&] {
        output = program.Process().Output();
        return e2e_testing::Occurrences(output, "[Raydock::MessageReceived] ZV_STOP_RENDER\n") == Cycles;
    });
    EXPECT_EQ(e2e_testing::Occurrences(output, "[Raydock::MessageReceived] ZV_START_RENDER\n"), size_t(Cycles));
    EXPECT_EQ(program.Process().Errors().find("ZV_START_RENDER error"), std::string::npos);

    // What a stopped render held goes once its POV-Ray has been reaped.
    bool settled = e2e_testing::HoldsWithin(
        [&] {
            return program.Children().empty() && program.OpenDescriptors() == descriptorsAtStart
                && program.Threads() == threadsAtStart;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(settled);
    EXPECT_EQ(program.Children(), std::vector<pid_t>());
    EXPECT_EQ(program.OpenDescriptors(), descriptorsAtStart);
    EXPECT_EQ(program.Threads(), threadsAtStart);
    EXPECT_EQ(testing_support::ProcessesIn("/usr/bin/povray", folder), std::vector<int>());

    EXPECT_EQ(program.Close(), 0) << program.Process().Errors().substr(0, 2000);
}
