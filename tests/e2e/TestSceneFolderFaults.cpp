// The scene's folder failing the program: one nobody may write to (the
// system's sample scenes, for a user), or gone since the scene was chosen.
// The user is told which folder and why, POV-Ray is not started, and the
// button reads "Render" again.
#include "DrivenProgram.h"
#include "RunFiles.h"
#include "SettingsFolder.h"
#include "TestFiles.h"
#include "TestScenes.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

using e2e_testing::DrivenProgram;
using settings_testing::SettingsFolder;
using testing_support::Watchdog;
using testing_support::XvfbServer;

namespace {

// Enter in the main window, the alert that follows, its text, and Ok; the
// text.
std::string RenderUntilTheAlert(DrivenProgram& program)
{
    program.Press(program.MainWindow(), "Return");
    std::string alert = program.WaitForAlert();
    std::string text = program.AlertText(alert);
    program.AnswerAlert(alert);
    return text;
}

}

TEST(SceneFolderFaults, AFolderThatCannotBeWrittenIsNamedAndPovRayIsNotStarted)
{
    if (!e2e_testing::PrivateMountsAllowed())
        GTEST_SKIP() << "user namespaces are not available here";
    Watchdog watchdog("read-only scene folder", std::chrono::seconds(120));
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    SettingsFolder settings;
    std::string folder = settings.HomeFolder() + "/samples";
    std::string scene = testing_support::WriteScene(folder, "glass.pov", testing_support::GlassScene);
    // Read-only for the program alone, with a read-only mount: as root a
    // folder's permissions would not stop it.
    const std::string readOnly = "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\"";
    DrivenProgram program(server, { scene }, e2e_testing::InPrivateMounts(readOnly, { folder }));
    ASSERT_FALSE(program.MainWindow().empty()) << program.Process().Errors();

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(testing::Message() << "attempt " << attempt);
        // A second alert shows that the button read "Render" again.
        EXPECT_EQ(RenderUntilTheAlert(program),
            "The scene's folder " + folder + " cannot be written to, so POV-Ray cannot save the image "
            "there. To render it elsewhere, choose a folder with More... \xE2\x86\x92 Folder.");
    }
    EXPECT_EQ(program.Children(), std::vector<pid_t>());
    EXPECT_EQ(program.Close(), 0) << program.Process().Errors();
    EXPECT_EQ(program.Process().Output().find("argc ="), std::string::npos) << program.Process().Output();
    std::string errors = program.Process().Errors();
    EXPECT_EQ(e2e_testing::Occurrences(errors, "Scenecaster::ThreadMain() : scene folder not writable\n"), 2u)
        << errors;
    EXPECT_EQ(testing_support::EntriesOf(folder), std::vector<std::string>({ "glass.pov" }));
}

TEST(SceneFolderFaults, AFolderGoneSinceTheSceneWasChosenIsNamed)
{
    Watchdog watchdog("scene folder gone", std::chrono::seconds(120));
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    SettingsFolder settings;
    std::string folder = settings.HomeFolder() + "/scenes";
    std::string scene = testing_support::WriteScene(folder, "glass.pov", testing_support::GlassScene);
    DrivenProgram program(server, { scene });
    ASSERT_FALSE(program.MainWindow().empty()) << program.Process().Errors();
    testing_support::RemoveTree(folder);

    EXPECT_EQ(RenderUntilTheAlert(program), "The scene's folder " + folder + " does not exist.");
    EXPECT_EQ(program.Children(), std::vector<pid_t>());

    // Back again, the folder renders.
    testing_support::WriteScene(folder, "glass.pov", testing_support::GlassScene);
    ASSERT_TRUE(program.RenderUntilTheBeep());
    int width = 0, height = 0;
    EXPECT_TRUE(testing_support::PngSize(folder + "/glass.png", &width, &height));
    EXPECT_EQ(program.Close(), 0) << program.Process().Errors();
    EXPECT_EQ(testing_support::EntriesOf(folder), std::vector<std::string>({ "glass.png", "glass.pov" }));
}
