#pragma once

#include "render/RenderEngine.h"

#include "kit/app/Messenger.h"
#include "kit/kernel/OS.h"
#include "kit/support/SupportDefs.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

// Renders on a Slurm cluster from this computer's Slurm commands, the
// runner's engine for "Render on: Slurm cluster": the launch a render on
// this computer would make goes as one array job (ClusterRun), an
// animation's frames split into runs, a still's rows into bands that are
// joined into the image this computer would write. The application makes
// it at its start and hands it to the runner; the panel sets the job's
// own choices here.
//
// Its summoner is never ended where it waits: it sees Stop! and the quit
// at once, also inside a Slurm command, cancels the job on Stop! and
// leaves it running on a quit.
class SlurmEngine : public RenderEngine {
public:
    // The gathering step beside this program, where it is installed there;
    // the notes of the jobs sent beside the settings.
    SlurmEngine();
    ~SlurmEngine() override;

    SlurmEngine(const SlurmEngine&) = delete;
    SlurmEngine& operator=(const SlurmEngine&) = delete;

    bool RunsHere() const override { return false; }
    // The CPUs a task may ask for, which this computer's say nothing of.
    int32 MostThreads() const override;
    RenderEnd Render(const RenderLaunch& launch, EngineRun& run) override;
    // Looks, on a thread of its own, at the jobs earlier runs sent and left
    // running: one still running is said to the target (ZV_EARLIER_JOB) and
    // followed; one that failed is told once (ZV_CLUSTER_NOTICE); one whose
    // images landed goes without a word but the status line's.
    void FollowEarlierRuns(const kit::Messenger& target) override;
    void Quit() override;

    // The partition the job goes to; null or blank for the cluster's
    // default. Leading and trailing blanks go.
    void SetPartition(const char* partition);
    // The job's tasks, 1 to ClusterPlan::MaxTasks, or 0 for one task for
    // every four frames (for a still: every four blocks of 32 rows).
    void SetTasks(int32 tasks);
    // The job's gathering program, which Slurm runs on a node once the
    // tasks have ended; empty: the summoner gathers itself, while it
    // watches.
    void SetGatherer(const char* path);
    // The folder of the notes of the jobs sent; empty: none are kept.
    void SetRecordFolder(const char* folder);

    // Why Slurm cannot be used from here, in a sentence: its commands are
    // not on PATH. Empty when they are.
    static std::string MissingText();

private:
    static status_t EarlierJobsMain(void* data);
    void FollowEarlierJobs(const kit::Messenger& target);
    std::string RecordFolderLocked() const;
    bool Quitting() const;

    mutable std::mutex m_lock;
    // Guarded by m_lock.
    std::string m_partition;
    int32 m_tasks = 0;
    std::string m_gatherer;
    std::optional<std::string> m_recordFolder;  // none set: beside the settings
    kit::Messenger m_earlierTarget;
    thread_id m_earlierJobsThread = -1;
    bool m_quitting = false;
    // The follower of earlier jobs waits on this between its looks; Quit
    // wakes it.
    std::condition_variable m_quitChanged;

    // How often the jobs of earlier runs are looked at.
    static constexpr std::chrono::seconds EarlierJobsInterval { 5 };
};
