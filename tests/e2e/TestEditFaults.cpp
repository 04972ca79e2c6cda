// Edit failing the program from outside: the desktop's tools are not there.
// The user is told which file could not be opened and why, and the window
// goes on as before.
#include "DrivenProgram.h"
#include "SettingsFolder.h"
#include "TestScenes.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cmath>

using e2e_testing::DrivenProgram;
using settings_testing::SettingsFolder;
using testing_support::Watchdog;
using testing_support::XvfbServer;

namespace {

// Clicks the main window's Edit button where its layout puts it: left of
// the window's centre line, a third of the window wide less 10, 30 from
// the bottom and 25 high.
void ClickEdit(const XvfbServer& server, const std::string& window)
{
    e2e_testing::WindowGeometry where = e2e_testing::GeometryOf(server, window);
    double width = where.width - 1;
    double button = width / 3 - 10;
    long x = std::lround(where.x + width / 2 - 5 - button / 2);
    long y = std::lround(where.y + (where.height - 1) - 17.5);
    server.Run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

}

TEST(EditFaults, WithNoOpenerInstalledEditNamesTheFileAndWhyAndTheWindowGoesOn)
{
    if (!e2e_testing::PrivateMountsAllowed())
        GTEST_SKIP() << "user namespaces are not available here";
    Watchdog watchdog("no opener", std::chrono::seconds(120));
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    SettingsFolder settings;
    std::string scene = testing_support::WriteScene(settings.HomeFolder() + "/my scenes", "glass.pov",
        testing_support::GlassScene);
    // An empty folder over /usr/bin, for the program alone: neither the
    // desktop's database tool nor its opener, on the search path or where
    // the program looks when the path has none.
    DrivenProgram program(server, { scene }, e2e_testing::InPrivateMounts("mount -t tmpfs tmpfs /usr/bin"));
    ASSERT_TRUE(program.Process().Started());
    ASSERT_FALSE(program.MainWindow().empty()) << program.Process().Errors();

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(testing::Message() << "attempt " << attempt);
        ClickEdit(server, program.MainWindow());
        std::string alert = program.WaitForAlert();
        EXPECT_EQ(program.AlertText(alert), scene
                + " could not be opened for editing.\n\n/usr/bin/xdg-open could not be started: No such file or "
                  "directory");
        program.AnswerAlert(alert);
    }
    EXPECT_TRUE(program.Process().WaitForOutput("[message] ZV_EDIT\n[message] ZV_EDIT\n"));

    // Render still goes out (and, with no POV-Ray either, says so).
    program.Press(program.MainWindow(), "Return");
    std::string alert = program.WaitForAlert();
    EXPECT_EQ(program.AlertText(alert).rfind("POV-Ray could not be started: ", 0), 0u);
    program.AnswerAlert(alert);
    EXPECT_EQ(program.Children(), std::vector<pid_t>());
    EXPECT_EQ(program.Close(), 0) << program.Process().Errors();
}
