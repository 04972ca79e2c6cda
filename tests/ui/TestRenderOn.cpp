// The More panel's "Render on" choice: where Slurm's commands are missing,
// and where they are found (stand-ins, for the panel only looks for them);
// the choice, the tasks and the partition kept between runs.
#include "UiTesting.h"

#include "kit/interface/Button.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/TextControl.h"
#include "render/SlurmTools.h"

#include "CapturedOutput.h"
#include "ScopedVariable.h"
#include "TestFiles.h"

#include <sys/stat.h>

using namespace ui_testing;
using settings_testing::Int32Bytes;
using settings_testing::TextBytes;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;

namespace {

class RenderOn : public MainWindowTest {
protected:
    RenderOn()
    {
        for (const char* command : { "sbatch", "squeue", "scontrol", "scancel" }) {
            std::string path = slurm / command;
            testing_support::WriteFile(path, "#!/bin/sh\nexit 1\n");
            chmod(path.c_str(), 0755);
        }
    }

    // The program started with only this folder on PATH.
    void StartWithPath(const std::string& search)
    {
        ScopedVariable path("PATH", search);
        Start();
    }

    BTextControl* Text(const char* name)
    {
        auto* control = Find<BTextControl>(Window(), name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    bool Enabled(BTextControl* control)
    {
        WindowLock lock(Window());
        return control->IsEnabled();
    }

    std::string TextOf(BTextControl* control)
    {
        WindowLock lock(Window());
        return control->Text();
    }

    TemporaryFolder slurm;
    TemporaryFolder nothing;
};

}

TEST_F(RenderOn, WithoutSlurmHereTheClusterCannotBeChosenAndTheMenuSaysWhy)
{
    // Settings from a computer that had Slurm.
    GivenSettings({ { "renderon", Int32Bytes(1) }, { "clustertasks", Int32Bytes(8) } });
    StartWithPath(nothing.Path());
    BMenu* menu = Menu("render on control");
    std::string missing = SlurmTools(nothing.Path().c_str()).MissingText();
    ASSERT_EQ(missing.rfind("Slurm's sbatch is not installed on this computer (it is not on PATH)", 0), 0u);
    std::vector<std::string> labels = Labels(Window(), menu);
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "This computer");
    EXPECT_EQ(labels[1], "Slurm cluster");
    std::string said;
    for (size_t i = 2; i < labels.size(); ++i)
        said += (i > 2 ? " " : "") + labels[i];
    EXPECT_EQ(said, missing);
    {
        WindowLock lock(Window());
        EXPECT_TRUE(menu->ItemAt(0)->IsEnabled());
        for (int32 i = 1; i < menu->CountItems(); ++i)
            EXPECT_FALSE(menu->ItemAt(i)->IsEnabled()) << i;
    }
    EXPECT_EQ(Marked(Window(), menu), "This computer");
    // The user tries it on the display all the same.
    Choose(Field("render on control"), "Slurm cluster");
    EXPECT_EQ(Marked(Window(), menu), "This computer");
    EXPECT_FALSE(Enabled(Text("tasks control")));
    EXPECT_FALSE(Enabled(Text("partition control")));
    program->CloseWindow();
    EXPECT_EQ(NumberSetting("renderon"), 0);
}

TEST_F(RenderOn, TheChoiceTheTasksAndThePartitionAreKeptBetweenRuns)
{
    StartWithPath(slurm.Path());
    BMenu* menu = Menu("render on control");
    EXPECT_EQ(Labels(Window(), menu), (std::vector<std::string> { "This computer", "Slurm cluster" }));
    EXPECT_EQ(Marked(Window(), menu), "This computer");
    // The job's choices mean nothing to a render here.
    EXPECT_FALSE(Enabled(Text("tasks control")));
    EXPECT_FALSE(Enabled(Text("partition control")));
    Choose(Field("render on control"), "Slurm cluster");
    EXPECT_EQ(Marked(Window(), menu), "Slurm cluster");
    ASSERT_TRUE(Enabled(Text("tasks control")));
    ASSERT_TRUE(Enabled(Text("partition control")));
    Type(Text("tasks control"), "8");
    Type(Text("partition control"), "gpu long");
    program->CloseWindow();
    EXPECT_EQ(NumberSetting("renderon"), 1);
    EXPECT_EQ(NumberSetting("clustertasks"), 8);
    EXPECT_EQ(TextSetting("partition"), "gpu long");

    StartWithPath(slurm.Path());
    EXPECT_EQ(Marked(Window(), Menu("render on control")), "Slurm cluster");
    EXPECT_EQ(TextOf(Text("tasks control")), "8");
    EXPECT_EQ(TextOf(Text("partition control")), "gpu long");
    EXPECT_TRUE(Enabled(Text("tasks control")));
}

TEST_F(RenderOn, TasksThatAreNoCountAreSaidAndNothingStarts)
{
    StartWithPath(slurm.Path());
    Choose(Field("render on control"), "Slurm cluster");
    BButton* render = Button("render button");
    for (const char* typed : { "65", "0", "-2", "4x", "1.5" }) {
        SCOPED_TRACE(typed);
        Type(Text("tasks control"), typed);
        std::optional<std::string> shown;
        testing_support::Captured([&] {
            ClickForAnAlert(render);
            shown = AlertText();
        });
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(*shown, "A cluster job has 1 to 64 tasks. Leave Tasks empty for one task for every four frames.");
        AnswerAlert("Ok");
        ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
        EXPECT_EQ(LabelOf(render), "Render");
    }
}
