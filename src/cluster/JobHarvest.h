#pragma once

#include "cluster/ClusterPlan.h"
#include "cluster/ClusterStatus.h"
#include "cluster/JobFolder.h"
#include "cluster/JobWatch.h"

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

// What a job leaves once its tasks have ended: an animation's frames moved
// to where a render on this computer puts them, a still's bands kept for
// joining, and the outcome, with the words of the first task that failed.
class JobHarvest {
public:
    JobHarvest(const ClusterPlan& plan, const JobFolder& folder, const std::string& jobId,
        const std::string& outputFolder);

    // The outcome of a job whose tasks have all ended. The frames the tasks
    // finished go to the output folder, also when a task failed: a render
    // on this computer leaves the frames it finished before its error too.
    // A still's bands are kept, in bands, only when all of them are there.
    ClusterOutcome Finish(const std::vector<TaskState>& tasks, std::vector<BandFile>* bands) const;
    // Moves every file POV-Ray left in the tasks' folders to the output
    // folder, under its own name.
    void GatherFrames() const;

private:
    std::vector<BandFile> KeepBands() const;
    std::string FailureText(int32 index, const TaskState& task) const;
    std::string FatalText(int32 index) const;
    std::string ConsoleTail(int32 index) const;

    const ClusterPlan& m_plan;
    const JobFolder& m_folder;
    const std::string& m_jobId;
    const std::string& m_outputFolder;
};
