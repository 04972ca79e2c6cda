#pragma once

#include "kit/support/Rect.h"
#include "settings/RenderOnChoices.h"

#include <functional>
#include <string>

class BMenuField;
class BMessage;
class BTextControl;
class BView;
class RDPartitionWin;
class Scenecaster;
class SlurmEngine;

// The More panel's "Render on" choice: "This computer" (the default) or
// "Slurm cluster", with the job's number of tasks beside the threads, and
// the partition, which its menu's last item shows and opens a small dialog
// for (the panel has no room left for a field of it). Where Slurm's
// commands are not on PATH the cluster item cannot be chosen, and the menu
// says why in the words the runner would use; renders then run here for
// the session, and a cluster the user chose before stays chosen for the
// next start, where Slurm may be found again.
//
// Its messages (ZV_RENDER_ON, ZV_CHOOSE_PARTITION, ZV_PARTITION_CHOSEN) go
// to the window, which hands them to the panel and the panel to Handle; the
// choice goes to the runner and the partition to the Slurm engine at once,
// the tasks when a render starts. The panel adds the controls in the order of its rows,
// which is the order Tab goes through them.
class RDRenderOn {
public:
    // slurm: the engine the application handed the runner for the
    // cluster, or null; missing: why Slurm cannot be used here, empty when
    // it can.
    RDRenderOn(const RenderOnChoices& choices, Scenecaster* runner, SlurmEngine* slurm, std::string missing);
    ~RDRenderOn();
    RDRenderOn(const RDRenderOn&) = delete;
    RDRenderOn& operator=(const RDRenderOn&) = delete;

    void AddTasks(BView* panel, BRect frame);
    // The menu; then the runner is told the choices.
    void AddChoice(BView* panel, BRect frame);
    // Where the panel's layout puts the tasks and the menu.
    void Place(BRect tasks, BRect choice);

    bool Handle(BMessage* message);
    // Called with the place whenever the user chooses where renders run.
    void SetChoiceHook(std::function<void(RenderOn where)> hook);
    // Hands the tasks to the runner; false, with the reason in an alert,
    // when they are no count of them.
    bool PrepareRender();
    RenderOnChoices Choices() const;

    // The menu's partition item: "Partition: gpu..." or "Partition: default...".
    static std::string PartitionLabel(const std::string& partition);

private:
    void Choose(RenderOn where);
    void ShowPartitionDialog();
    void SetPartition(const std::string& partition);

    Scenecaster* m_runner;
    SlurmEngine* m_slurm;
    std::string m_missing;
    bool m_available;
    // Where the user wants renders to run, which is kept; and where they
    // run, which is here while Slurm is missing.
    RenderOn m_wanted;
    RenderOn m_where = RenderOn::ThisComputer;
    std::string m_partition;
    int32 m_savedTasks;
    BMenuField* m_menu = nullptr;
    BTextControl* m_tasks = nullptr;
    RDPartitionWin* m_dialog = nullptr;  // made on first use, closed with the application
    std::function<void(RenderOn)> m_choiceHook;
};
