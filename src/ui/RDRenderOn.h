#pragma once

#include "kit/support/Rect.h"
#include "settings/ClusterChoices.h"

#include <string>

class BMenuField;
class BMessage;
class BTextControl;
class BView;
class Scenecaster;

// The More panel's "Render on" choice: "This computer" (the default) or
// "Slurm cluster", with the job's number of tasks beside it and its
// partition, which the panel has room for only beside the threads. Where
// Slurm's commands are not on PATH the cluster item cannot be chosen, and
// the menu says why in the words the runner would use.
//
// The menu sends ZV_RENDER_ON to the window, which hands it to the panel and
// the panel to Handle; the choice goes to the runner at once, the two texts
// when a render starts.
class RDRenderOn {
public:
    // Adds the controls to panel: the menu and the tasks in whereFrame,
    // the partition in partitionFrame. missing: why Slurm cannot be used
    // here, empty when it can.
    RDRenderOn(BView* panel, BRect whereFrame, BRect partitionFrame, const ClusterChoices& choices,
        Scenecaster* runner, std::string missing);

    bool Handle(BMessage* message);
    // Hands the partition and the tasks to the runner; false, with the
    // reason in an alert, when the tasks are no count of them.
    bool PrepareRender();
    ClusterChoices Choices() const;
    bool OnCluster() const { return m_onCluster; }

    // The panel's line while a job runs: "Frames 3/8, tasks 1/4", or for a
    // still "Tasks 1 of 4 done".
    static std::string ProgressText(int32 tasksDone, int32 tasks, int32 framesDone, int32 frames);

private:
    void Choose(bool onCluster);

    Scenecaster* m_runner;
    BMenuField* m_where = nullptr;
    BTextControl* m_tasks = nullptr;
    BTextControl* m_partition = nullptr;
    bool m_onCluster = false;
    bool m_available = true;
};
