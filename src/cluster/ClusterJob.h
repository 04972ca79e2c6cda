#pragma once

#include "cluster/ClusterPlan.h"
#include "cluster/ClusterRequest.h"
#include "cluster/ClusterStatus.h"
#include "cluster/JobFolder.h"
#include "cluster/JobRecord.h"
#include "cluster/JobWatch.h"
#include "cluster/SlurmTools.h"

#include "kit/support/SupportDefs.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One render as a Slurm array job, followed by a gathering step of its own.
// The runner's summoner drives it:
//
//     ClusterJob job(request);
//     if (job.Submit() == B_OK)
//         while (!job.Finished()) { job.Poll(); report job.Progress(); snooze(ClusterJob::PollInterval); }
//     job.Outcome();
//
// Submit writes the job's script and its description into the job's folder
// and hands the array to sbatch, then the gathering step, which Slurm
// starts once every task has ended (--dependency=afterany): it moves the
// frames, joins a still's bands and removes the job's folder (JobGatherer),
// so the images land whatever becomes of this program. Poll only looks: at
// Slurm's queue and the tasks' files, for the progress, and at the job's
// folder, which is gone once the images have landed and holds the outcome
// when the job failed. Where the gathering step could not be sent, or ended
// without doing its work, Poll does it itself. Every Slurm command runs as
// a team on the calling thread, within a limit, so none of these may be
// called from a window's thread.
//
// Cancel may come from any other thread at any moment, also while Submit or
// Poll runs: it cancels the array until Slurm shows nothing of it, or its
// limit (measured on the clock, the commands' own time included) passes,
// and then says so. Whichever of Submit and Cancel learns last that there
// is both a job and a cancel does the cancelling, so a job is never left
// running unsaid. An object destroyed while its job runs leaves the job
// running, as quitting leaves a render on this computer running: the
// gathering step still lands its images, and the job's record (in the
// request's recordFolder) tells the next start of the program about it.
class ClusterJob {
public:
    using Clock = std::chrono::steady_clock;

    // What makes the job's commands give up early: the user stopped the
    // render or the program quits (Poll's and Submit's looks end at once),
    // and the program quits (a cancel then has QuitGrace left).
    struct Interruptions {
        std::function<bool()> stopped;
        std::function<bool()> quitting;
    };

    explicit ClusterJob(ClusterRequest request);
    ClusterJob(ClusterRequest request, SlurmTools tools);
    ~ClusterJob();

    ClusterJob(const ClusterJob&) = delete;
    ClusterJob& operator=(const ClusterJob&) = delete;

    // A job an earlier run sent, from its record: running, as Poll finds it.
    // Nothing when its folder holds no description of a job.
    static std::unique_ptr<ClusterJob> Resume(std::unique_ptr<JobRecord> record, SlurmTools tools);

    void SetInterruptions(Interruptions interruptions);

    // Sends the job. B_OK once Slurm has taken it; otherwise the job is
    // finished and its outcome says why (B_INTERRUPTED: cancelled first).
    status_t Submit();
    // Looks once at the job; finishes when its images have landed, or its
    // outcome is known.
    void Poll();
    bool Finished() const;
    ClusterProgress Progress() const;
    ClusterOutcome Outcome() const;
    // Ends the job and waits until Slurm shows nothing of its tasks, at the
    // latest until CancelLimit from now (sooner when the program quits);
    // B_TIMED_OUT when Slurm did not confirm, and the outcome's message
    // says so with the job's id and the command that cancels it. A job that
    // had already ended is left as it ended.
    status_t Cancel();

    // The array job's id, as sbatch gave it; empty until Slurm took the job.
    std::string JobId() const;
    // Its gathering step's, empty when there is none.
    std::string GathererId() const;
    const std::string& FolderPath() const { return m_folder.Path(); }

    // How often a summoner looks; Slurm itself schedules once a second.
    static constexpr bigtime_t PollInterval = 1000000;
    // How often, and how long, a cancel tries before it says it could not.
    static constexpr bigtime_t CancelCheckInterval = 300000;
    static constexpr std::chrono::seconds CancelLimit { 30 };
    // What is left of a cancel once the program quits, and of a submission.
    static constexpr std::chrono::seconds QuitGrace { 3 };
    // The limit of one look's commands.
    static constexpr std::chrono::seconds LookLimit { 20 };

private:
    enum class Phase { Ready, Submitting, Running, Cancelling, Finishing, Finished };

    struct Submission {
        std::string jobId;
        std::string gathererId;
        ClusterOutcome failure;
    };

    Submission Send();
    std::vector<std::string> SubmitOptions() const;
    std::vector<std::string> TaskArguments(const ClusterTask& task) const;
    std::string SubmitGatherer(const std::string& jobId, const SlurmCommand::Limit& limit);
    void Keep(const std::string& jobId, const std::string& gathererId);
    SlurmCommand::Limit LookLimitNow() const;
    bool GathererGone();
    void FinishWith(ClusterOutcome outcome);
    void FinishCancelled(const std::string& jobId);
    status_t EndJob(const std::string& jobId, std::string* words);
    void SetFinished(ClusterOutcome outcome);

    const ClusterRequest m_request;
    const ClusterPlan m_plan;
    const SlurmTools m_tools;
    Interruptions m_interruptions;
    // Made by Submit before the job runs, and only read from then on; the
    // ids are set under m_lock as the job starts to run.
    JobFolder m_folder;
    std::string m_jobId;
    std::string m_gathererId;
    std::unique_ptr<JobRecord> m_record;
    // When the look that found the gathering step gone was, for the grace a
    // shared file system may need to show its outcome.
    std::optional<Clock::time_point> m_gathererGoneSince;

    // Poll is driven by one thread at a time; this keeps a second out.
    std::mutex m_pollLock;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    // Guarded by m_lock.
    Phase m_phase = Phase::Ready;
    bool m_cancelAsked = false;
    status_t m_cancelStatus = B_OK;  // how the cancel that ended the job went
    std::vector<TaskState> m_tasks;
    ClusterProgress m_progress;
    ClusterOutcome m_outcome;
};
