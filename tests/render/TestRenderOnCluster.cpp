// "Render on": what the runner does with the cluster choice where no
// cluster is needed to tell: Slurm missing from this computer, and the
// command line of a render here once the choice is taken back.
#include "cluster/ClusterRun.h"
#include "cluster/SlurmEngine.h"
#include "cluster/SlurmTools.h"
#include "render/Scenecaster.h"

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

class RenderingOn : public testing::Test {
protected:
    RenderingOn()
        : scene(scenes / "glass.pov")
    {
        testing_support::WriteFile(scene, "sphere { 0, 1 }\n");
        runner.SetPovRayPath(povray.Path().c_str());
        runner.SetFilename(scene.c_str());
        runner.SetEngine(RenderOn::SlurmCluster, slurm);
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
    std::shared_ptr<SlurmEngine> slurm = std::make_shared<SlurmEngine>();
    Scenecaster runner;
};

}

TEST_F(RenderingOn, AClusterWithoutSlurmsCommandsHereIsSaidPlainlyAndRunsNothing)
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
        runner.SetRenderOn(RenderOn::SlurmCluster);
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

TEST_F(RenderingOn, ThisComputerAgainRendersWithTheCommandLineOfBefore)
{
    std::vector<std::string> before = Render();
    ASSERT_EQ(before.size(), 13u);  // the working folder, then the twelve
    runner.SetRenderOn(RenderOn::SlurmCluster);
    slurm->SetPartition("gpu");
    slurm->SetTasks(16);
    runner.SetRenderOn(RenderOn::ThisComputer);
    EXPECT_EQ(Render(), before);
    EXPECT_EQ(runner.exitStatus, B_OK);
}

TEST(ClusterRunRequest, AnimationsGoByFramesAndStillsByBandsOfWholeBlocks)
{
    ClusterRun::Launch launch;
    launch.arguments = { "/usr/bin/povray", "+I/s/a.pov", "+W320", "+H240" };
    launch.folder = "/s";
    launch.writeFolder = "/out";
    launch.height = 240;
    launch.partition = "gpu";

    launch.animation = true;
    launch.firstFrame = 3;
    launch.lastFrame = 10;
    launch.tasks = 0;
    ClusterRequest frames = ClusterRun::RequestFor(launch);
    EXPECT_EQ(frames.povRay, "/usr/bin/povray");
    EXPECT_EQ(frames.povRayOptions, (std::vector<std::string> { "+I/s/a.pov", "+W320", "+H240" }));
    EXPECT_EQ(frames.sceneFolder, "/s");
    EXPECT_EQ(frames.outputFolder, "/out");
    EXPECT_EQ(frames.partition, "gpu");
    EXPECT_EQ(frames.split, ClusterRequest::Split::Frames);
    EXPECT_EQ(frames.firstFrame, 3);
    EXPECT_EQ(frames.lastFrame, 10);
    EXPECT_EQ(frames.tasks, 0);

    launch.animation = false;
    struct Case {
        OutputFormat type;
        int32 height;
        int32 tasks;
        std::vector<RowBand> bands;
        std::vector<std::string> added;  // to the options of the launch
        std::vector<std::string> options;  // the tasks', when others than those of the launch
    };
    const std::vector<std::string> asLaunched = { "+I/s/a.pov", "+W320", "+H240" };
    for (const Case& given : {
             // Left at 0: one band for every four blocks of 32 rows.
             Case { OutputFormat::Png, 240, 0, { { 1, 128 }, { 129, 240 } }, {}, {} },
             Case { OutputFormat::Png, 100, 0, { { 1, 100 } }, {}, {} },
             Case { OutputFormat::Bmp, 120, 4, { { 1, 32 }, { 33, 64 }, { 65, 96 }, { 97, 120 } }, {}, {} },
             // Never more bands than blocks.
             Case { OutputFormat::Targa, 64, 8, { { 1, 32 }, { 33, 64 } }, {}, {} },
             Case { OutputFormat::OpenExr, 240, 4, { { 1, 64 }, { 65, 128 }, { 129, 192 }, { 193, 240 } }, {}, {} },
             // A JPEG's bands are lossless PNG without alpha.
             Case { OutputFormat::Jpeg, 240, 4, { { 1, 64 }, { 65, 128 }, { 129, 192 }, { 193, 240 } }, {},
                 { "+I/s/a.pov", "+W320", "+H240", "+FN", "-UA" } },
             // Unless POV-Ray would encode it otherwise: the whole image,
             // one task, as it is.
             Case { OutputFormat::Jpeg, 240, 4, { { 1, 240 } }, { "Compression=50" }, {} },
             // One block is one task, of the type itself.
             Case { OutputFormat::Jpeg, 20, 4, { { 1, 20 } }, {}, {} },
         }) {
        SCOPED_TRACE(std::to_string(static_cast<int>(given.type)) + " " + std::to_string(given.height));
        launch.type = given.type;
        launch.height = given.height;
        launch.tasks = given.tasks;
        launch.arguments = { "/usr/bin/povray" };
        launch.arguments.insert(launch.arguments.end(), asLaunched.begin(), asLaunched.end());
        launch.arguments.insert(launch.arguments.end(), given.added.begin(), given.added.end());
        ClusterRequest still = ClusterRun::RequestFor(launch);
        EXPECT_EQ(still.split, ClusterRequest::Split::Bands);
        EXPECT_EQ(still.bands, given.bands);
        std::vector<std::string> options = given.options;
        if (options.empty()) {
            options = asLaunched;
            options.insert(options.end(), given.added.begin(), given.added.end());
        }
        EXPECT_EQ(still.povRayOptions, options);
    }
}

TEST(ClusterRunRequest, TheUsersFramesRowsAndNameArePlannedFor)
{
    ClusterRun::Launch launch;
    launch.arguments = { "/usr/bin/povray", "+I/s/a.pov", "+W320", "+H240", "+SR50", "+ER150" };
    launch.folder = "/s";
    launch.writeFolder = "/out";
    launch.outputName = "named.png";
    launch.height = 240;

    // The rows rendered are split on the grid of blocks a render of them
    // has, from their first row; the outer bands hold the rows around them.
    launch.rows = RowBand { 50, 150 };
    launch.tasks = 3;
    ClusterRequest still = ClusterRun::RequestFor(launch);
    EXPECT_EQ(still.outputName, "named.png");
    EXPECT_EQ(still.bands, (std::vector<RowBand> { { 1, 81 }, { 82, 113 }, { 114, 240 } }));
    ASSERT_TRUE(still.rendered.has_value());
    EXPECT_EQ(*still.rendered, (RowBand { 50, 150 }));
    // Left at 0: one band for every four blocks of the rows rendered; one
    // band renders them as the options say.
    launch.tasks = 0;
    still = ClusterRun::RequestFor(launch);
    EXPECT_EQ(still.bands, (std::vector<RowBand> { { 1, 240 } }));
    EXPECT_FALSE(still.rendered.has_value());

    // The frames rendered go to the tasks; the animation's range stays.
    launch.animation = true;
    launch.firstFrame = 3;
    launch.lastFrame = 5;
    launch.initialFrame = 1;
    launch.finalFrame = 12;
    ClusterRequest frames = ClusterRun::RequestFor(launch);
    EXPECT_EQ(frames.firstFrame, 3);
    EXPECT_EQ(frames.lastFrame, 5);
    EXPECT_EQ(frames.initialFrame, 1);
    EXPECT_EQ(frames.finalFrame, 12);
}
