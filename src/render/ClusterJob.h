#pragma once

#include "render/ClusterPlan.h"
#include "render/ClusterRequest.h"
#include "render/ClusterStatus.h"
#include "render/JobFolder.h"
#include "render/JobWatch.h"
#include "render/SlurmTools.h"

#include "kit/support/SupportDefs.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// One render as a Slurm array job. The runner's summoner drives it:
//
//     ClusterJob job(request);
//     if (job.Submit() == B_OK)
//         while (!job.Finished()) { job.Poll(); report job.Progress(); snooze(ClusterJob::PollInterval); }
//     job.Outcome();
//
// Submit writes the job's script into a private file and hands it to sbatch;
// Poll looks at Slurm's queue and the tasks' files once and returns; when
// every task has ended, Poll moves an animation's frames to where a render
// on this computer puts them, or keeps a still's bands for joining, and
// removes the job's folder. Every Slurm command runs as a team on the
// calling thread, so none of these may be called from a window's thread.
//
// Cancel may come from any other thread at any moment, also while Submit or
// Poll runs: it ends the whole job with scancel and returns once squeue
// shows nothing of it. Whichever of Submit and Cancel learns last that there
// is both a job and a cancel does the cancelling, so a job is never left
// running. NOTE: stop a job with Cancel, not by killing the thread that
// drives it: a thread killed while it waits for sbatch would leave a job
// that nobody knows. An object destroyed while its job runs leaves the job
// running, as quitting leaves a render on this computer running; the job's
// folder then stays with what the tasks render.
class ClusterJob {
public:
    explicit ClusterJob(ClusterRequest request);
    ClusterJob(ClusterRequest request, SlurmTools tools);
    ~ClusterJob();

    ClusterJob(const ClusterJob&) = delete;
    ClusterJob& operator=(const ClusterJob&) = delete;

    // Sends the job. B_OK once Slurm has taken it; otherwise the job is
    // finished and its outcome says why (B_INTERRUPTED: cancelled first).
    status_t Submit();
    // Looks once at the job; at the end, gathers its images and finishes.
    void Poll();
    bool Finished() const;
    ClusterProgress Progress() const;
    ClusterOutcome Outcome() const;
    // Ends the job and waits, at most CancelLimit, until Slurm shows nothing
    // of it; B_TIMED_OUT when it still does. A job that had already ended
    // is left as it ended.
    status_t Cancel();

    // The array job's id, as sbatch gave it; empty until Slurm took the job.
    std::string JobId() const;
    // The still's bands, in order, once the job has succeeded. The files
    // are the caller's: it removes them when it has joined them.
    std::vector<BandFile> Bands() const;

    // How often a summoner looks; Slurm itself schedules once a second.
    static constexpr bigtime_t PollInterval = 1000000;
    // How often, and how long, a cancel checks that the job has gone.
    static constexpr bigtime_t CancelCheckInterval = 150000;
    static constexpr bigtime_t CancelLimit = 10000000;

private:
    enum class Phase { Ready, Submitting, Running, Cancelling, Finishing, Finished };

    struct Submission {
        std::string jobId;
        ClusterOutcome failure;
    };

    Submission Send();
    std::vector<std::string> TaskArguments(const ClusterTask& task) const;
    status_t EndJob(const std::string& jobId, std::string* words) const;
    void FinishCancelled(const std::string& jobId);
    void SetFinished(ClusterOutcome outcome, std::vector<BandFile> bands = {});

    const ClusterRequest m_request;
    const ClusterPlan m_plan;
    const SlurmTools m_tools;
    // Made by Submit before the job runs, and only read from then on; the
    // job's id is set under m_lock as the job starts to run.
    JobFolder m_folder;
    std::string m_jobId;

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
    std::vector<BandFile> m_bands;
};
