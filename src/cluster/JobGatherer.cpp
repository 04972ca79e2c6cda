#include "cluster/JobGatherer.h"

#include "cluster/ClusterPlan.h"
#include "cluster/JobHarvest.h"
#include "cluster/JobManifest.h"
#include "cluster/JobOutcomeFile.h"
#include "cluster/JobWatch.h"
#include "image/JoinBands.h"

#include "kit/kernel/OS.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

JobGatherer::JobGatherer(JobFolder folder, std::string jobId, SlurmTools tools)
    : m_folder(std::move(folder))
    , m_jobId(std::move(jobId))
    , m_tools(std::move(tools))
{
}

void JobGatherer::SetStopped(std::function<bool()> stopped)
{
    m_stopped = std::move(stopped);
}

std::optional<ClusterOutcome> JobGatherer::Run()
{
    std::optional<ClusterOutcome> gathered = Gather();
    if (!gathered)
        return std::nullopt;
    ClusterOutcome outcome = *gathered;
    bool cancelled = m_folder.HasJobFile(JobFolder::CancelledLeaf);
    if (outcome.status == B_OK || cancelled) {
        m_folder.Remove();
        if (cancelled)
            outcome = ClusterOutcome { B_INTERRUPTED, -1, {}, {}, {} };
        return outcome;
    }
    // The outcome is written last, once nothing else of the job is left,
    // so a folder that holds it is one the gatherer is done with.
    m_folder.RemoveAllBut(JobFolder::OutcomeLeaf);
    if (m_folder.WriteJobFile(JobFolder::OutcomeLeaf, JobOutcomeFile::Text(outcome)) != B_OK) {
        // Nowhere to say it: what a user finds is what the program, if it
        // is still watching, says from what it knows.
    }
    return outcome;
}

ClusterOutcome JobGatherer::Failed(std::string message) const
{
    ClusterOutcome outcome;
    outcome.status = B_ERROR;
    outcome.text = message;
    outcome.message = std::move(message);
    return outcome;
}

std::optional<ClusterOutcome> JobGatherer::Gather()
{
    std::optional<std::string> text = m_folder.ReadJobFile(JobFolder::ManifestLeaf);
    std::optional<JobManifest> manifest = text ? JobManifest::Parse(*text) : std::nullopt;
    if (!manifest)
        return Failed("The job's description in " + m_folder.Path() + " cannot be read.");
    ClusterPlan plan(manifest->Request());
    if (!plan.Problem().empty())
        return Failed("The job's description in " + m_folder.Path() + " makes no job: " + plan.Problem());

    // Every task has ended by now, but Slurm's record and the tasks' status
    // files may need a moment to say how.
    std::vector<TaskState> tasks(plan.Tasks().size());
    JobWatch watch(plan, m_tools, m_folder, m_jobId, manifest->scene);
    if (m_stopped)
        watch.SetLimit(SlurmCommand::DefaultLimit, m_stopped);
    auto until = std::chrono::steady_clock::now() + StatusWait;
    for (;;) {
        watch.Look(tasks);
        if (m_stopped && m_stopped())
            return std::nullopt;
        if (std::all_of(tasks.begin(), tasks.end(), [](const TaskState& task) { return task.ended; }))
            break;
        if (std::chrono::steady_clock::now() >= until) {
            for (size_t index = 0; index < tasks.size(); ++index) {
                if (tasks[index].ended)
                    continue;
                tasks[index].ended = true;
                if (tasks[index].problem.empty() && !tasks[index].povRayStatus)
                    tasks[index].problem = "it left no status in " + m_folder.TaskFolder(static_cast<int32>(index))
                        + ", and Slurm did not say how it ended.";
            }
            break;
        }
        snooze(500000);
    }

    std::vector<BandFile> bands;
    JobHarvest harvest(plan, m_folder, m_jobId, manifest->outputFolder);
    if (m_folder.HasJobFile(JobFolder::CancelledLeaf)) {
        // A cancelled job leaves the frames it finished, and no still.
        if (plan.Frames())
            harvest.GatherFrames();
        return ClusterOutcome { B_INTERRUPTED, -1, {}, {}, {} };
    }
    ClusterOutcome outcome = harvest.Finish(tasks, &bands);
    if (outcome.status != B_OK || plan.Frames())
        return outcome;

    // A still rendered by one task is the whole image already, also in a
    // type whose bands could not be joined.
    JoinResult joined;
    if (bands.size() == 1) {
        std::error_code error;
        fs::rename(bands.front().path, manifest->imageFile, error);
        if (error) {
            joined.status = B_ERROR;
            joined.reason = error.message();
        }
    } else {
        joined = JoinBands(manifest->type, bands, manifest->imageFile);
    }
    for (const BandFile& band : bands) {
        std::error_code error;
        fs::remove(band.path, error);
    }
    if (joined.status != B_OK) {
        outcome = Failed("The bands the cluster rendered could not be joined into " + manifest->imageFile + ": "
            + joined.reason);
        outcome.status = joined.status;
    }
    return outcome;
}
