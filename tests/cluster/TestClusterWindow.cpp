// The main window with "Render on: Slurm cluster", on a real single-node
// cluster with the real POV-Ray, as a user meets it: the panel counts the
// job's frames and tasks, the images land where a render here puts them,
// a failing task is named in POV-Ray's alert, and Stop! ends the job.
#include "UiTesting.h"

#include "kit/interface/Button.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"
#include "povray/PovRayErrorPlace.h"
#include "render/Scenecaster.h"
#include "ui/RDMorePanel.h"

#include "CapturedOutput.h"
#include "ClusterTesting.h"
#include "ScopedVariable.h"
#include "SlurmCluster.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include "kit/kernel/OS.h"

#include <set>

using namespace ui_testing;
using testing_support::Captured;

namespace {

class WindowOnTheCluster : public MainWindowTest {
protected:
    void SetUp() override
    {
        REQUIRE_SLURM_CLUSTER();
        watchdog.Stage("window on the cluster");
        Start();
        App().slurm->SetGatherer(cluster_testing::Gatherer().c_str());
    }

    BTextControl* Text(const char* name)
    {
        auto* control = Find<BTextControl>(Window(), name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    std::string Status()
    {
        WindowLock lock(Window());
        auto* status = dynamic_cast<BStringView*>(Window()->FindView("render status"));
        return status ? status->Text() : "";
    }

    // An animation of the frames, on the cluster with tasks tasks.
    void ChooseAnimationOnTheCluster(const std::string& scene, int frames, int tasks)
    {
        Captured([&] { Open({ scene }); });
        Choose(Field("size control"), "160x120");
        Type(Text("first frame control"), "1");
        Type(Text("last frame control"), std::to_string(frames));
        Choose(Field("render on control"), "Slurm cluster");
        Type(Text("tasks control"), std::to_string(tasks));
    }

    // Looks every tenth of a second, keeping every status line seen, until
    // the condition holds; the watchdog bounds the wait.
    void Until(const std::function<bool()>& condition)
    {
        for (;;) {
            statuses.insert(Status());
            if (condition())
                return;
            snooze(100000);
        }
    }

    // POV-Ray itself, and Slurm's commands, not stand-ins a neighbour left
    // on the path.
    testing_support::ScopedVariable path { "PATH", "/usr/bin:/bin" };
    std::set<std::string> statuses;
};

std::string RunnerJobs()
{
    return cluster_testing::Slurm({ "squeue", "-h", "-n", "scenecaster", "-o", "%i %T" });
}

}

TEST_F(WindowOnTheCluster, AnAnimationIsCountedInFramesAndTasksAndShowsItsLastFrame)
{
    std::string scene = Scene("renders/anim.pov", cluster_testing::AnimationScene());
    ChooseAnimationOnTheCluster(scene, 8, 4);
    // No task shows POV-Ray's display, so the end is still beeped.
    Choose(Field("display control"), "On");
    BButton* render = Button("render button");
    int32 beeps = TheDisplay().BeepsSounded();
    Captured([&] {
        Click(render);
        EXPECT_EQ(LabelOf(render), "Stop!");
        Until([&] { return LabelOf(render) == "Render"; });
        WaitUntilHandled(Window());
    });
    EXPECT_EQ(App().runner->exitStatus, 0) << App().runner->GetLastErrorMsg();
    EXPECT_FALSE(AnyAlertShown());
    std::string folder = scene.substr(0, scene.rfind('/'));
    for (int frame = 1; frame <= 8; ++frame)
        EXPECT_TRUE(testing_support::Exists(folder + "/anim" + std::to_string(frame) + ".png")) << frame;
    // The panel said how far the job had got, and ends with all of it.
    EXPECT_EQ(Status(), "Frames 8/8");
    for (const std::string& seen : statuses) {
        EXPECT_TRUE(seen.empty() || seen.rfind("Frames ", 0) == 0 || seen == "Gathering" || seen.rfind("Waiting", 0) == 0)
            << seen;
    }
    auto* panel = Find<RDMorePanel>(Window(), "more panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Eventually([&] {
        WindowLock lock(Window());
        return panel->ImagePath() == folder + "/anim8.png";
    }));
    TheDisplay().Sync();
    EXPECT_EQ(TheDisplay().BeepsSounded(), beeps + 1);
}

TEST_F(WindowOnTheCluster, ATaskWhosePovRayFailsIsNamedInTheAlertWhichOffersTheSceneToEdit)
{
    std::string scene = Scene("renders/fails.pov", cluster_testing::AnimationScene(6));
    ChooseAnimationOnTheCluster(scene, 8, 4);
    std::optional<std::string> shown;
    Captured([&] {
        ClickForAnAlert(Button("render button"));
        for (int look = 0; look < 6 && !shown; ++look)
            shown = AlertText();
    });
    ASSERT_TRUE(shown.has_value());
    // POV-Ray's words after the task's name, which name the scene as POV-Ray
    // was given it, from its folder.
    std::string lead = "POV-Ray returned an error with the following message :\n\nTask 2 (frames 5 to 6): ";
    ASSERT_EQ(shown->rfind(lead, 0), 0u) << *shown;
    std::optional<PovRayErrorPlace> place = PovRayErrorPlace::In(shown->substr(lead.size()));
    ASSERT_TRUE(place.has_value()) << *shown;
    EXPECT_EQ(place->PathFrom(scene.substr(0, scene.rfind('/'))), scene);
    EXPECT_NE(shown->find("boom in frame 6"), std::string::npos) << *shown;
    EXPECT_EQ(AlertButtons(), (std::vector<std::string> { "Edit", "Ok" }));
    AnswerAlert("Ok");
    ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
}

TEST_F(WindowOnTheCluster, StopEndsTheJobAndNothingIsReported)
{
    std::string scene = Scene("renders/slow.pov", cluster_testing::AnimationScene(0, 1, 8));
    ChooseAnimationOnTheCluster(scene, 8, 4);
    BButton* render = Button("render button");
    Captured([&] {
        Click(render);
        watchdog.Stage("waiting for the job to run");
        Until([] { return RunnerJobs().find("RUNNING") != std::string::npos; });
        watchdog.Stage("stopping");
        Click(render);
        EXPECT_EQ(LabelOf(render), "Render");
        Until([] { return RunnerJobs().empty(); });
    });
    EXPECT_TRUE(cluster_testing::PovRaysWith(scene.substr(0, scene.rfind('/'))).empty());
    // A stopped render is not reported: no alert, no beep, whatever comes.
    int32 beeps = TheDisplay().BeepsSounded();
    snooze(1500000);
    EXPECT_FALSE(AnyAlertShown());
    TheDisplay().Sync();
    EXPECT_EQ(TheDisplay().BeepsSounded(), beeps);
}
