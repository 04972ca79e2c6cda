// "Render on": what the runner does with the cluster choice where no
// cluster is needed to tell: Slurm missing from this computer, and the
// command line of a render here once the choice is taken back.
#include "render/Scenecaster.h"
#include "render/SlurmTools.h"

#include "CapturedOutput.h"
#include "RenderTesting.h"
#include "RunFiles.h"
#include "ScopedVariable.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

using namespace render_testing;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

class RenderOn : public testing::Test {
protected:
    RenderOn()
        : scene(scenes / "glass.pov")
    {
        testing_support::WriteFile(scene, "sphere { 0, 1 }\n");
        runner.SetPovRayPath(povray.Path().c_str());
        runner.SetFilename(scene.c_str());
    }

    // One render, to its report; POV-Ray's arguments, if it ran.
    std::vector<std::string> Render()
    {
        Listening listening(runner);
        povray.ForgetRecord();
        testing_support::Captured([&] {
            EXPECT_EQ(runner.Start(), 0);
            listening->WaitForReports(1);
        });
        return testing_support::WithRunNumbersHidden(povray.Record());
    }

    Watchdog watchdog { "render on" };
    StandIn povray { "povray" };
    TemporaryFolder scenes;
    std::string scene;
    Scenecaster runner;
};

}

TEST_F(RenderOn, AClusterWithoutSlurmsCommandsHereIsSaidPlainlyAndRunsNothing)
{
    // sbatch alone missing is the usual case: a desktop with some of the
    // client tools, or none at all.
    TemporaryFolder tools;
    for (const char* present : { "squeue", "scontrol", "scancel" }) {
        std::string path = tools / present;
        testing_support::WriteFile(path, "#!/bin/sh\nexit 0\n");
        chmod(path.c_str(), 0755);
    }
    TemporaryFolder empty;
    for (const std::string& search : { tools.Path(), empty.Path() }) {
        SCOPED_TRACE(search);
        ScopedVariable path("PATH", search);
        runner.SetRenderOnCluster(true);
        std::vector<std::string> ran = Render();
        EXPECT_EQ(runner.exitStatus, B_ENTRY_NOT_FOUND);
        std::string said = runner.GetLastErrorMsg();
        EXPECT_EQ(said, SlurmTools(search.c_str()).MissingText());
        EXPECT_EQ(said.rfind("Slurm's sbatch is not installed on this computer (it is not on PATH)", 0), 0u) << said;
        EXPECT_FALSE(runner.LastErrorIsPovRays());
        EXPECT_TRUE(ran.empty());
        EXPECT_EQ(runner.GetLastImage(), "");
    }
}

TEST_F(RenderOn, ThisComputerAgainRendersWithTheCommandLineOfBefore)
{
    std::vector<std::string> before = Render();
    ASSERT_EQ(before.size(), 13u);  // the working folder, then the twelve
    runner.SetRenderOnCluster(true);
    runner.SetClusterPartition("gpu");
    runner.SetClusterTasks(16);
    runner.SetRenderOnCluster(false);
    EXPECT_EQ(Render(), before);
    EXPECT_EQ(runner.exitStatus, B_OK);
}
