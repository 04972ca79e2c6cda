// The runner against the real POV-Ray 3.7.
#include "povray/PovRayErrorPlace.h"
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
#include <csignal>
#include <memory>
#include <sys/stat.h>

using namespace render_testing;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

const char* const PovRay = "/usr/bin/povray";

const char* const Glass = R"(
camera { location <0, 0, -3> look_at 0 }
light_source { <2, 4, -3> color rgb 1 }
sphere { 0, 1 pigment { color rgb <0.6, 0.8, 1> } finish { phong 0.8 } }
)";

class RealPovRay : public testing::Test {
protected:
    RealPovRay()
        : home("HOME", scenes.Path())
    {
    }

    // Renders and gives the exit status the target was told about.
    status_t Render(Scenecaster& runner)
    {
        Listening listening(runner);
        std::vector<status_t> reports;
        // POV-Ray's banner and statistics are not this test's business.
        testing_support::Captured([&] {
            ASSERT_EQ(runner.Start(), 0);
            reports = listening->WaitForReports(1);
        });
        return reports.empty() ? B_ERROR : reports.front();
    }

    Watchdog watchdog { "real POV-Ray", std::chrono::seconds(120) };
    TemporaryFolder scenes;
    // POV-Ray reads the user's own configuration from the home folder.
    ScopedVariable home;
    ScopedVariable path { "PATH", "/usr/bin:/bin" };
};

}

TEST_F(RealPovRay, RendersTheWorkedCommandLineAtTheChosenSize)
{
    std::string scene = scenes / "glass.pov";
    testing_support::WriteFile(scene, Glass);
    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    runner.SetWidth(320);
    runner.SetHeight(240);
    runner.SetQuality(9);
    runner.SetAntiAlias(0.3f);
    runner.SetDisplay(false);

    Listening listening(runner);
    auto output = testing_support::Captured([&] {
        ASSERT_EQ(runner.Start(), 0);
        listening->WaitForReports(1);
    });
    EXPECT_EQ(runner.exitStatus, 0) << output.err;
    // The trace: each argument as POV-Ray got it, then the count.
    std::string trace = testing_support::WithRunNumbersHiddenIn(output.out);
    std::vector<std::string> traced = { scenes.Path() };
    size_t at = 0;
    for (size_t index = 0; trace.compare(at, 5, "argv[") == 0; ++index) {
        std::string lead = "argv[" + std::to_string(index) + "] = \"";
        size_t end = trace.find("\"\n", at);
        ASSERT_EQ(trace.compare(at, lead.size(), lead), 0) << trace;
        ASSERT_NE(end, std::string::npos);
        traced.push_back(trace.substr(at + lead.size(), end - at - lead.size()));
        at = end + 2;
    }
    EXPECT_EQ(trace.substr(at, 10), "argc = 12\n");
    EXPECT_EQ(testing_support::AsPovRayReadsThem(traced),
        std::vector<std::string>({ scenes.Path(), "/usr/bin/povray", "+I" + scene, "+W320", "+H240", "+Q9",
            "+A0.300000", "-P", "-D", "+B", testing_support::RunsFatalArgument(), "+L" + scenes.Path(), "+FN" }));

    ImageSize size = PngSize(scenes / "glass.png");
    EXPECT_EQ(size.width, 320u);
    EXPECT_EQ(size.height, 240u);
    EXPECT_EQ(runner.GetLastErrorMsg(), "");
    // POV-Ray makes its fatal-error file, empty, in every run; it goes.
    EXPECT_EQ(testing_support::EntriesOf(scenes.Path()), std::vector<std::string>({ "glass.png", "glass.pov" }));
}

TEST_F(RealPovRay, AParseErrorGivesStatusOneAndPovRaysText)
{
    std::string scene = scenes / "broken.pov";
    testing_support::WriteFile(scene, "camera { location <0, 0, -3> look_at 0 }\n"
                                      "sphere { 0, 1 pigment { color rgb 1 }\n"
                                      "bogus_keyword\n");
    // No povray on PATH: the runner falls back to the system's own.
    TemporaryFolder empty;
    ScopedVariable nowhere("PATH", empty.Path());
    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    EXPECT_EQ(Render(runner), 1);
    std::string text = runner.GetLastErrorMsg();
    EXPECT_NE(text.find("Parse Error"), std::string::npos) << text;
    // The place it names is the scene's third line, found from the folder
    // POV-Ray ran in.
    std::optional<PovRayErrorPlace> place = PovRayErrorPlace::In(text);
    ASSERT_TRUE(place.has_value()) << text;
    EXPECT_EQ(place->PathFrom(runner.GetLastRunFolder()), scene);
    EXPECT_EQ(place->line, 3);
}

TEST_F(RealPovRay, RunsInTheScenesFolderSoAnIniFileBesideTheSceneCounts)
{
    // The scene needs RADIUS, which only the povray.ini beside it declares;
    // POV-Ray reads povray.ini from the folder it runs in.
    std::string scene = scenes / "ball.pov";
    testing_support::WriteFile(scene, "camera { location <0, 0, -3> look_at 0 }\n"
                                      "light_source { <2, 4, -3> color rgb 1 }\n"
                                      "sphere { 0, RADIUS pigment { color rgb 1 } }\n");
    testing_support::WriteFile(scenes / "povray.ini", "Declare=RADIUS=0.5\n");
    Scenecaster runner;
    runner.SetFilename(scene.c_str());
    runner.SetWidth(40);
    runner.SetHeight(30);
    EXPECT_EQ(Render(runner), 0) << runner.GetLastErrorMsg();
    ImageSize size = PngSize(scenes / "ball.png");
    EXPECT_EQ(size.width, 40u);
    EXPECT_EQ(size.height, 30u);
}

TEST_F(RealPovRay, AScenesNameIsOnePathToPovRayWhateverItHolds)
{
    // Each name holds something POV-Ray's option reading would otherwise
    // take for its own: a blank before what looks like options, a comment
    // sign, a quote of either kind, an equals sign, a line end.
    const std::vector<std::string> leaves = {
        "ball +W8 +H8",
        "semi;colon #hash",
        "it's",
        "say \"cheese\"",
        "a=b [c]",
        "new\nline",
    };
    for (const std::string& leaf : leaves) {
        SCOPED_TRACE(leaf);
        std::string folder = scenes / ("in " + leaf);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        testing_support::WriteFile(folder + "/" + leaf + ".pov", Glass);
        Scenecaster runner;
        runner.SetFilename((folder + "/" + leaf + ".pov").c_str());
        runner.SetWidth(40);
        runner.SetHeight(30);
        EXPECT_EQ(Render(runner), 0) << runner.GetLastErrorMsg();
        ImageSize size = PngSize(folder + "/" + leaf + ".png");
        EXPECT_EQ(size.width, 40u);
        EXPECT_EQ(size.height, 30u);
    }
}

TEST_F(RealPovRay, TwoRendersInOneFolderEachTellTheirOwnError)
{
    // Two runners at once in one folder, as two copies of the program would
    // be, beside an error file an earlier day left; each scene parses for a
    // while, then fails on a line of its own.
    testing_support::WriteFile(scenes / "povrayfatal.txt", "Parse Error: from an earlier day\n");
    const std::vector<std::pair<std::string, int>> scenesAndLines = { { "first.pov", 4 }, { "second.pov", 6 } };
    std::vector<std::unique_ptr<Scenecaster>> runners;
    std::vector<std::unique_ptr<Listening>> listenings;
    for (const auto& [leaf, line] : scenesAndLines) {
        std::string text = "#declare I = 0;\n#while (I < 300000) #declare I = I + 1; #end\n";
        while (std::count(text.begin(), text.end(), '\n') < line - 1)
            text += "\n";
        testing_support::WriteFile(scenes / leaf, text + "bogus_keyword\n");
        runners.push_back(std::make_unique<Scenecaster>());
        runners.back()->SetFilename((scenes / leaf).c_str());
        listenings.push_back(std::make_unique<Listening>(*runners.back()));
    }
    testing_support::Captured([&] {
        for (auto& runner : runners)
            ASSERT_EQ(runner->Start(), 0);
        for (auto& listening : listenings)
            EXPECT_EQ((*listening)->WaitForReports(1), std::vector<status_t>({ 1 }));
    });
    for (size_t i = 0; i < runners.size(); ++i) {
        std::string text = runners[i]->GetLastErrorMsg();
        SCOPED_TRACE(text);
        std::optional<PovRayErrorPlace> place = PovRayErrorPlace::In(text);
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(place->PathFrom(runners[i]->GetLastRunFolder()), scenes / scenesAndLines[i].first);
        EXPECT_EQ(place->line, scenesAndLines[i].second);
        EXPECT_EQ(text.find("earlier day"), std::string::npos);
    }
    EXPECT_EQ(testing_support::EntriesOf(scenes.Path()),
        std::vector<std::string>({ "first.pov", "povrayfatal.txt", "second.pov" }));
}

TEST_F(RealPovRay, KilledFromOutsideTheRunIsReportedAndLeavesNothingBesideTheScene)
{
    // Something else ends POV-Ray in mid-render: a signal it cannot catch
    // leaves its render state behind, one it handles cancels the render
    // with status 2. Either way no render of the program can use the state.
    std::string scene = scenes / "slow.pov";
    testing_support::WriteFile(scene, testing_support::SlowScene);
    struct Case {
        const char* what;
        int signal;
        status_t status;
    };
    const std::vector<Case> cases = {
        { "killed", SIGKILL, 128 + SIGKILL },
        { "terminated", SIGTERM, 2 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Scenecaster runner;
        runner.SetFilename(scene.c_str());
        runner.SetWidth(4000);
        runner.SetHeight(4000);
        Listening listening(runner);
        std::vector<status_t> reports;
        testing_support::Captured([&] {
            ASSERT_EQ(runner.Start(), 0);
            WaitUntil([&] { return testing_support::Exists(scene + "-state"); });
            std::vector<int> running = ProcessesIn(PovRay, scenes.Path());
            ASSERT_EQ(running.size(), 1u);
            kill(running.front(), test.signal);
            reports = listening->WaitForReports(1);
        });
        EXPECT_EQ(reports, std::vector<status_t>({ test.status }));
        EXPECT_EQ(runner.GetLastErrorMsg(), "");
        EXPECT_TRUE(runner.LastErrorIsPovRays());
        EXPECT_EQ(testing_support::EntriesOf(scenes.Path()), std::vector<std::string>({ "slow.pov" }));
    }
}
