#pragma once

#include "cluster/ClusterPlan.h"
#include "cluster/ClusterStatus.h"
#include "cluster/JobFolder.h"
#include "cluster/SlurmTools.h"

#include "kit/support/SupportDefs.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// What the program knows of one task of a running job.
struct TaskState {
    std::string queueState;  // as squeue last said; empty when not queued
    bool ended = false;
    std::optional<int32> povRayStatus;  // when POV-Ray has ended
    bool signalled = false;             // the task was signalled while POV-Ray ran
    std::string problem;                // why it failed, when POV-Ray's status does not say
    int32 frameSeen = 0;                // the K of its last "Rendering frame K of N"
    off_t consoleRead = 0;
    std::string consoleLine;  // the unfinished last line read
    bool ranOnce = false;     // Slurm has shown it running
    std::optional<std::chrono::steady_clock::time_point> missingSince;

    bool Succeeded() const { return ended && povRayStatus == 0 && problem.empty(); }
};

// One look at a running job: Slurm's queue, then each task's status file and
// console. A task has ended when its status file says POV-Ray ended by
// itself and Slurm's queue no longer shows it; when it has left the queue
// without one, or signalled, Slurm's own record (scontrol) says why:
// cancelled, a node failure, a time limit.
class JobWatch {
public:
    JobWatch(const ClusterPlan& plan, const SlurmTools& tools, const JobFolder& folder, const std::string& jobId,
        const std::string& sceneFolder);

    // The limit of each of a look's commands; by default SlurmCommand's.
    void SetLimit(std::chrono::seconds limit, std::function<bool()> stopped);

    // Brings the tasks' states up to date; the progress they show.
    ClusterProgress Look(std::vector<TaskState>& tasks) const;
    ClusterProgress Count(const std::vector<TaskState>& tasks) const;

    // How long a task that left the queue as if the script had run to its
    // end may take to show its status file (a shared file system may show
    // a new file late) before it counts as failed.
    static constexpr std::chrono::seconds StatusGrace { 30 };

private:
    void ReadStatus(int32 index, TaskState& task) const;
    void ReadConsole(int32 index, TaskState& task) const;
    void Vanished(const std::vector<int32>& indices, std::vector<TaskState>& tasks, std::string& trouble) const;
    int32 FramesDone(int32 index, const TaskState& task) const;

    const ClusterPlan& m_plan;
    const SlurmTools& m_tools;
    const JobFolder& m_folder;
    const std::string& m_jobId;
    const std::string& m_sceneFolder;
    std::chrono::seconds m_limit { SlurmCommand::DefaultLimit };
    std::function<bool()> m_stopped;
};
