// The More panel's "Render on" choice: where Slurm's commands are missing,
// and where they are found (stand-ins, for the panel only looks for them);
// the choice, the tasks and the partition kept between runs.
#include "UiTesting.h"

#include "kit/interface/Button.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PictureButton.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"
#include "cluster/SlurmTools.h"
#include "cluster/SlurmWords.h"
#include "ui/RDPartitionWin.h"

#include "CapturedOutput.h"
#include "ScopedVariable.h"
#include "TestFiles.h"

#include <QWidget>

#include <sys/stat.h>
#include <thread>

using namespace ui_testing;
using settings_testing::Int32Bytes;
using settings_testing::TextBytes;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;

namespace {

// Two folders serve as PATH: one holds the four Slurm commands, the other stays empty. Starting
// with one or the other decides whether the program finds Slurm.
class RenderOn : public MainWindowTest {
protected:
    RenderOn()
    {
        // The folder is a member, so it already exists when the constructor's body fills it. The
        // scripts would only fail if they were run; they have to be there and be executable, which
        // is what the chmod sees to.
        for (const char* command : { "sbatch", "squeue", "scontrol", "scancel" }) {
            std::string path = slurm / command;
            testing_support::WriteFile(path, "#!/bin/sh\nexit 1\n");
            chmod(path.c_str(), 0755);
        }
    }

    // The program started with only this folder on PATH.
    void StartWithPath(const std::string& search)
    {
        // The old PATH is back as soon as this function returns, so only what the program looks up
        // during Start sees the given folder.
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
        // The text is copied into a string while the window is locked, so the caller can keep it
        // after the field has changed.
        WindowLock lock(Window());
        return control->Text();
    }

    // The partition dialog, once the menu's item has shown it.
    RDPartitionWin* PartitionDialog()
    {
        // The search stops at the first window of the right class and keeps it; later polls only
        // ask whether it is showing. A dialog left hidden from an earlier use is found too, which
        // is why being found is not enough. If none ever appears the result is null, and callers
        // check for that.
        RDPartitionWin* dialog = nullptr;
        EXPECT_TRUE(Eventually([&] {
            for (int32 i = 0; i < App().CountWindows() && dialog == nullptr; ++i)
                dialog = dynamic_cast<RDPartitionWin*>(App().WindowAt(i));
            return dialog != nullptr && !Hidden(dialog);
        }));
        return dialog;
    }

    std::string PartitionItem()
    {
        BMenu* menu = Menu("render on control");
        WindowLock lock(Window());
        // The partition is the last item, however many lines about missing commands stand above
        // it, so it is counted from the end.
        return menu->ItemAt(menu->CountItems() - 1)->Label();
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
    // The wording is asked of the same class, with the same empty folder, so the menu is held to
    // the whole text while the next line pins down only its beginning.
    std::string missing = SlurmTools(nothing.Path().c_str()).MissingText();
    ASSERT_EQ(missing.rfind("Slurm's sbatch is not installed on this computer (it is not on PATH)", 0), 0u);
    std::vector<std::string> labels = Labels(Window(), menu);
    // Two places, at least one line of explanation, a separator and the partition make five. The
    // fixed positions read below depend on it.
    ASSERT_GE(labels.size(), 5u);
    EXPECT_EQ(labels[0], "This computer");
    EXPECT_EQ(labels[1], "Slurm cluster");
    std::string said;
    // The explanation is spread over several items, from the third up to the separator. With 7
    // labels these are 2, 3 and 4, joined again by single spaces. Writing i + 2 on the left avoids
    // subtracting from an unsigned size.
    for (size_t i = 2; i + 2 < labels.size(); ++i)
        said += (i > 2 ? " " : "") + labels[i];
    EXPECT_EQ(said, missing);
    EXPECT_EQ(labels[labels.size() - 2], "-");
    EXPECT_EQ(labels.back(), "Partition: default...");
    {
        WindowLock lock(Window());
        EXPECT_TRUE(menu->ItemAt(0)->IsEnabled());
        // Everything but the first item is greyed out, the partition included; separators are
        // passed over.
        for (int32 i = 1; i < menu->CountItems(); ++i) {
            if (!menu->ItemAt(i)->IsSeparator()) {
                EXPECT_FALSE(menu->ItemAt(i)->IsEnabled()) << i;
            }
        }
    }
    EXPECT_EQ(Marked(Window(), menu), "This computer");
    // The user tries it on the display all the same.
    Choose(Field("render on control"), "Slurm cluster");
    EXPECT_EQ(Marked(Window(), menu), "This computer");
    // The tasks field follows the place that is marked, and not the one that was tried.
    EXPECT_FALSE(Enabled(Text("tasks control")));
    // This start's lack of Slurm is not the user's choice: the cluster, and
    // its tasks, are there again at the next start that finds Slurm.
    program->CloseWindow();
    EXPECT_EQ(NumberSetting("renderon"), 1);
    EXPECT_EQ(NumberSetting("clustertasks"), 8);
    // A second run without Slurm, to show that the kept choice survives more than one such run
    // before Slurm is found again.
    StartWithPath(nothing.Path());
    EXPECT_EQ(Marked(Window(), Menu("render on control")), "This computer");
    program->CloseWindow();
    EXPECT_EQ(NumberSetting("renderon"), 1);
    StartWithPath(slurm.Path());
    EXPECT_EQ(Marked(Window(), Menu("render on control")), "Slurm cluster");
    EXPECT_EQ(TextOf(Text("tasks control")), "8");
    EXPECT_TRUE(Enabled(Text("tasks control")));
    program->CloseWindow();
}

TEST_F(RenderOn, ThisComputerChosenWhereSlurmIsMissingIsWhatTheNextStartHas)
{
    GivenSettings({ { "renderon", Int32Bytes(1) } });
    StartWithPath(nothing.Path());
    // This computer is already marked, but only for want of Slurm. Choosing it outright makes it
    // the user's own choice, so 0 replaces the kept 1, unlike in the test before.
    Choose(Field("render on control"), "This computer");
    program->CloseWindow();
    EXPECT_EQ(NumberSetting("renderon"), 0);
    StartWithPath(slurm.Path());
    EXPECT_EQ(Marked(Window(), Menu("render on control")), "This computer");
}

TEST_F(RenderOn, TheChoiceTheTasksAndThePartitionAreKeptBetweenRuns)
{
    StartWithPath(slurm.Path());
    BMenu* menu = Menu("render on control");
    // With Slurm found there are no lines of explanation: the separator follows the two places
    // directly.
    EXPECT_EQ(Labels(Window(), menu),
        (std::vector<std::string> { "This computer", "Slurm cluster", "-", "Partition: default..." }));
    EXPECT_EQ(Marked(Window(), menu), "This computer");
    // The job's tasks mean nothing to a render here.
    EXPECT_FALSE(Enabled(Text("tasks control")));
    Choose(Field("render on control"), "Slurm cluster");
    EXPECT_EQ(Marked(Window(), menu), "Slurm cluster");
    ASSERT_TRUE(Enabled(Text("tasks control")));
    Type(Text("tasks control"), "8");

    // The partition has a dialog of its own; the place chosen stays marked.
    Choose(Field("render on control"), "Partition: default...");
    RDPartitionWin* dialog = PartitionDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Marked(Window(), menu), "Slurm cluster");
    // The spaces around the name are dropped and the one inside is kept: "  gpu long " becomes
    // "gpu long".
    Type(Find<BTextControl>(dialog, "partition control"), "  gpu long ");
    Click(Find<BButton>(dialog, "ok button"));
    // The answer reaches the main window by message, so the item's label is read only after that
    // window has handled what was waiting.
    WaitUntilHandled(Window());
    EXPECT_TRUE(Hidden(dialog));
    EXPECT_EQ(PartitionItem(), "Partition: gpu long...");
    // Cancel keeps it.
    Choose(Field("render on control"), "Partition: gpu long...");
    dialog = PartitionDialog();
    ASSERT_NE(dialog, nullptr);
    {
        WindowLock lock(dialog);
        // The dialog opens with the partition in force, which the text typed next must not replace
        // once it is cancelled.
        EXPECT_STREQ(Find<BTextControl>(dialog, "partition control")->Text(), "gpu long");
    }
    Type(Find<BTextControl>(dialog, "partition control"), "other");
    Click(Find<BButton>(dialog, "cancel button"));
    WaitUntilHandled(Window());
    EXPECT_EQ(PartitionItem(), "Partition: gpu long...");
    // So does Escape.
    Choose(Field("render on control"), "Partition: gpu long...");
    dialog = PartitionDialog();
    ASSERT_NE(dialog, nullptr);
    // Different text is typed before Escape, as it was before Cancel; otherwise an Escape that
    // accepted the text would go unnoticed.
    Type(Find<BTextControl>(dialog, "partition control"), "other");
    PressEscape(dialog);
    WaitUntilHandled(Window());
    EXPECT_TRUE(Hidden(dialog));
    EXPECT_EQ(PartitionItem(), "Partition: gpu long...");
    // Closing the window writes the settings, so the file is read only after it.
    program->CloseWindow();
    EXPECT_EQ(NumberSetting("renderon"), 1);
    EXPECT_EQ(NumberSetting("clustertasks"), 8);
    EXPECT_EQ(TextSetting("partition"), "gpu long");

    // A new run on the same settings: what was checked in the file must also come back in the menu
    // and the fields.
    StartWithPath(slurm.Path());
    EXPECT_EQ(Marked(Window(), Menu("render on control")), "Slurm cluster");
    EXPECT_EQ(TextOf(Text("tasks control")), "8");
    EXPECT_EQ(PartitionItem(), "Partition: gpu long...");
    EXPECT_TRUE(Enabled(Text("tasks control")));
}

TEST_F(RenderOn, TasksThatAreNoCountAreSaidAndNothingStarts)
{
    StartWithPath(slurm.Path());
    Choose(Field("render on control"), "Slurm cluster");
    BButton* render = Button("render button");
    // One above the range, one below it, a negative number, a number with a letter behind it and
    // one that is not whole.
    for (const char* typed : { "65", "0", "-2", "4x", "1.5" }) {
        SCOPED_TRACE(typed);
        Type(Text("tasks control"), typed);
        // Left empty if no alert is read, which is not the same as an alert without text.
        std::optional<std::string> shown;
        testing_support::Captured([&] {
            ClickForAnAlert(render);
            shown = AlertText();
        });
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(*shown, "A cluster job has 1 to 64 tasks. Leave Tasks empty for one task for every four frames.");
        AnswerAlert("Ok");
        // The alert has to be gone before the next turn, which would otherwise find this one still
        // showing and take it for its own.
        ASSERT_TRUE(Eventually([] { return !AnyAlertShown(); }));
        // The button still offers to render: the refused count has not started anything.
        EXPECT_EQ(LabelOf(render), "Render");
    }
}

TEST_F(RenderOn, TabReachesTheTasksBesideTheThreadsAndTheChoiceBelowTheOptions)
{
    StartWithPath(slurm.Path());
    Click(Find<BPictureButton>(Window(), "more button"));
    // The tasks field is disabled while this computer is chosen, so the cluster is chosen first to
    // have the field take part in the order.
    Choose(Field("render on control"), "Slurm cluster");
    Window()->Sync();
    EXPECT_EQ(TabOrder(Window()), std::vector<std::string>({ "POV-Ray File:", "Image Size:", "Image Quality:", "Anti-Aliasing:",
                           "Display:", "Format:", "Alpha", "Threads:", "Tasks:", "First Frame:", "Last Frame:",
                           "Folder:", "Options:", "Render on:", "Less...", "Render", "Edit" }));
}

TEST_F(RenderOn, WithTheClusterChosenTheThreadsGoBeyondThisComputersCoresAndBackWithoutIt)
{
    StartWithPath(slurm.Path());
    int32 cores = static_cast<int32>(std::thread::hardware_concurrency());
    // The first item is left out, so that what remains is the numbered counts alone.
    auto counts = [&] {
        std::vector<std::string> labels = Labels(Window(), Menu("threads control"));
        return std::vector<std::string>(labels.begin() + 1, labels.end());
    };
    // Builds the labels expected for an unbroken run of counts: upTo(3) gives 1, 2 and 3.
    auto upTo = [](int32 last) {
        std::vector<std::string> labels;
        for (int32 count = 1; count <= last; ++count)
            labels.push_back(std::to_string(count));
        return labels;
    };
    EXPECT_EQ(counts(), upTo(cores));
    Choose(Field("render on control"), "Slurm cluster");
    std::vector<std::string> clusterCounts = upTo(cores);
    // Counts that this computer already offers are not listed twice. With 8 cores the menu has 1
    // to 8, then 12, 16, 24, 32, 48 and 64.
    for (int32 count : { 2, 4, 8, 12, 16, 24, 32, 48, 64 }) {
        if (count > cores)
            clusterCounts.push_back(std::to_string(count));
    }
    EXPECT_EQ(counts(), clusterCounts);
    // 64 is the largest count the cluster adds, chosen so that going back leaves a choice this
    // computer may not have.
    Choose(Field("threads control"), "64");
    EXPECT_EQ(Marked(Window(), Menu("threads control")), "64");
    // Back on this computer, a count it has not is all of its cores.
    Choose(Field("render on control"), "This computer");
    EXPECT_EQ(counts(), upTo(cores));
    EXPECT_EQ(Marked(Window(), Menu("threads control")), "All cores");
}

TEST_F(RenderOn, EveryWordTheStatusLineSaysOfAClusterJobFitsItAtTheDefaultWidth)
{
    StartWithPath(slurm.Path());
    auto* status = Find<BStringView>(Window(), "render status");
    ASSERT_NE(status, nullptr);
    QWidget* line = nullptr;
    // The status line's widget is looked up by its name inside the window's own widget, on the
    // display's thread. Its font and width are what the texts are measured against.
    interface_testing::OnDisplay([&] {
        line = interface_testing::TheDisplay().FindPeer(Window()->Token())->Widget()->findChild<QWidget*>("render status");
    });
    ASSERT_NE(line, nullptr);

    // Every state the words have, with the longest numbers a job has.
    std::vector<std::string> texts = { "Earlier job runs", "Earlier job landed" };
    ClusterProgress waiting;
    // All 64 tasks wait, the most a job may have, so the numbers are as wide as they get.
    waiting.tasks = waiting.pending = 64;
    waiting.frames = 9999;
    // The last of these is no reason of Slurm's; it stands for one the words do not know.
    for (const char* reason : { "Resources", "Priority", "PartitionConfig", "PartitionDown", "ReqNodeNotAvail", "BeginTime",
             "JobHeldAdmin", "AssocGrpCpuLimit", "InvalidAccount", "Whatever" }) {
        waiting.waiting = reason;
        texts.push_back(SlurmWords::Status(waiting));
    }
    // A copy of the waiting job, changed step by step. Each step keeps what the earlier ones set,
    // so their order decides which state is worded.
    ClusterProgress running = waiting;
    running.pending = 0;
    running.running = 64;
    running.framesDone = 9999;
    texts.push_back(SlurmWords::Status(running));
    running.frames = running.framesDone = 0;
    running.finished = 64;
    texts.push_back(SlurmWords::Status(running));
    running.requeued = 1;
    texts.push_back(SlurmWords::Status(running));
    running.trouble = "squeue: error";
    texts.push_back(SlurmWords::Status(running));
    // The trouble is emptied before the gathering is set, so that state is worded without the
    // error in it.
    running.trouble.clear();
    running.gathering = true;
    texts.push_back(SlurmWords::Status(running));
    for (const std::string& text : texts) {
        int width = 0;
        int room = 0;
        interface_testing::OnDisplay([&] {
            // The texts are only measured, not shown, so no job has to be brought into each state.
            width = line->fontMetrics().horizontalAdvance(QString::fromStdString(text));
            room = line->width();
        });
        EXPECT_LE(width, room) << text;
    }
}
