#pragma once

#include "cluster/ClusterStatus.h"
#include "cluster/JobFolder.h"
#include "cluster/SlurmTools.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// The last step of a cluster job, once every task has ended: it moves the
// animation's frames to where a render on this computer puts them, joins a
// still's bands into its image, and removes the job's folder. A job that
// failed leaves its folder with nothing in it but the outcome ("outcome"),
// which the program tells the user once; a job the user cancelled leaves
// the frames it finished and nothing else, as a stopped render here does.
//
// It runs as a job of its own that Slurm starts when the array has ended
// (scenecaster-gather), so the images land whatever became of the program
// that sent the job; the program runs it itself only where that step could
// not run. It needs nothing but the job's folder: the job's description in
// it, the tasks' files, and Slurm's record of the tasks (scontrol), which
// says why a task that left no status ended.
class JobGatherer {
public:
    JobGatherer(JobFolder folder, std::string jobId, SlurmTools tools);

    // What ends the gathering half-way, before anything was moved: the
    // program that runs it quits. The gathering step itself is never
    // stopped.
    void SetStopped(std::function<bool()> stopped);

    // Gathers; the outcome, also written into the folder when the job
    // failed. B_INTERRUPTED for a job the user cancelled; nothing when it
    // was stopped before it gathered anything.
    std::optional<ClusterOutcome> Run();

    // How long a task's status file may take to show after Slurm says the
    // task ended (a shared file system may show a new file late).
    static constexpr std::chrono::seconds StatusWait { 35 };

private:
    std::optional<ClusterOutcome> Gather();
    ClusterOutcome Failed(std::string message) const;

    JobFolder m_folder;
    std::string m_jobId;
    SlurmTools m_tools;
    std::function<bool()> m_stopped;
};
