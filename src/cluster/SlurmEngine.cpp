#include "cluster/SlurmEngine.h"

#include "cluster/ClusterJob.h"
#include "cluster/ClusterPlan.h"
#include "cluster/ClusterRun.h"
#include "cluster/JobRecord.h"
#include "cluster/SlurmTools.h"

#include "base/Locations.h"
#include "base/Messages.h"
#include "base/Trimmed.h"
#include "kit/app/Message.h"

#include <algorithm>
#include <memory>
#include <unistd.h>
#include <vector>

SlurmEngine::SlurmEngine()
{
    // (The notes of the jobs sent go beside the settings, a folder looked
    // up only when a job is sent.)
    if (std::string gatherer = Locations::GathererBesideProgram(); access(gatherer.c_str(), X_OK) == 0)
        m_gatherer = gatherer;
}

SlurmEngine::~SlurmEngine()
{
    Quit();
}

int32 SlurmEngine::MostThreads() const
{
    return ClusterPlan::MaxThreads;
}

void SlurmEngine::SetPartition(const char* partition)
{
    std::string text = Trimmed(partition ? partition : "");
    std::lock_guard guard(m_lock);
    m_partition = std::move(text);
}

void SlurmEngine::SetTasks(int32 tasks)
{
    if (tasks < 0 || tasks > ClusterPlan::MaxTasks)
        return;
    std::lock_guard guard(m_lock);
    m_tasks = tasks;
}

void SlurmEngine::SetGatherer(const char* path)
{
    std::lock_guard guard(m_lock);
    m_gatherer = path ? path : "";
}

void SlurmEngine::SetRecordFolder(const char* folder)
{
    std::lock_guard guard(m_lock);
    m_recordFolder = folder ? folder : "";
}

std::string SlurmEngine::RecordFolderLocked() const
{
    return m_recordFolder ? *m_recordFolder : Locations::ClusterJobsFolder();
}

std::string SlurmEngine::MissingText()
{
    return SlurmTools::FromPath().MissingText();
}

bool SlurmEngine::Quitting() const
{
    std::lock_guard guard(m_lock);
    return m_quitting;
}

// The render as a Slurm job, reported as a run here is, and not at all when
// it was stopped.
RenderEnd SlurmEngine::Render(const RenderLaunch& launch, EngineRun& run)
{
    RenderEnd end;
    // Never ended where it waits: it leaves the job running by itself.
    if (!run.OnQuit([] {})) {
        end.stopped = true;
        return end;
    }
    ClusterRun::Launch job;
    static_cast<RenderLaunch&>(job) = launch;
    // Links of this computer's mean nothing on the nodes.
    job.links = nullptr;
    // The scene whose sampling the job looks at is the one POV-Ray renders.
    if (!launch.renderedScene.empty())
        job.scene = launch.renderedScene;
    job.threads = std::clamp(launch.threads, 0, ClusterPlan::MaxThreads);
    {
        std::lock_guard guard(m_lock);
        job.tasks = m_tasks;
        job.partition = m_partition;
        job.gatherer = m_gatherer;
        job.recordFolder = RecordFolderLocked();
    }

    ClusterJob::Interruptions interruptions;
    interruptions.stopped = [&run] { return run.Stopped() || run.Quitting(); };
    interruptions.quitting = [&run] { return run.Quitting(); };
    ClusterRun::Result result = ClusterRun::Drive(job, run.Target(),
        [&run](bigtime_t timeout) { return run.Wait(timeout); }, interruptions);
    end.status = result.status;
    if (result.stopped) {
        // A cancel Slurm did not confirm is said, with the job's id and the
        // command that ends it: the user believes the job gone.
        if (!result.notice.empty()) {
            BMessage notice(ZV_CLUSTER_NOTICE);
            notice.AddString(ZV_FIELD_TEXT, result.notice.c_str());
            run.Target().Send(notice);
        }
        end.stopped = true;
        return end;
    }
    end.error = std::move(result.error);
    end.errorIsPovRays = result.errorIsPovRays;
    end.task = std::move(result.task);
    return end;
}

void SlurmEngine::FollowEarlierRuns(const kit::Messenger& target)
{
    std::lock_guard guard(m_lock);
    // Most starts find no note at all, and need no thread.
    if (m_quitting || m_earlierJobsThread >= 0 || JobRecord::List(RecordFolderLocked()).empty())
        return;
    m_earlierTarget = target;
    thread_id thread = spawn_thread(EarlierJobsMain, "earlier cluster jobs", B_LOW_PRIORITY, this);
    if (thread < 0)
        return;
    m_earlierJobsThread = thread;
    resume_thread(thread);
}

void SlurmEngine::Quit()
{
    thread_id earlier;
    {
        std::lock_guard guard(m_lock);
        m_quitting = true;
        earlier = m_earlierJobsThread;
        m_earlierJobsThread = -1;
    }
    m_quitChanged.notify_all();
    if (earlier >= 0)
        wait_for_thread(earlier, nullptr);
}

status_t SlurmEngine::EarlierJobsMain(void* data)
{
    auto* engine = static_cast<SlurmEngine*>(data);
    kit::Messenger target;
    {
        std::lock_guard guard(engine->m_lock);
        target = engine->m_earlierTarget;
    }
    engine->FollowEarlierJobs(target);
    return B_OK;
}

// The jobs that earlier runs sent and no running copy of the program holds:
// each is looked at until it is over, and told about once. Their gathering
// steps land the images without the program; it only tells.
void SlurmEngine::FollowEarlierJobs(const kit::Messenger& target)
{
    std::string folder;
    {
        std::lock_guard guard(m_lock);
        folder = RecordFolderLocked();
    }
    auto quitting = [this] { return Quitting(); };
    std::vector<std::unique_ptr<ClusterJob>> jobs;
    for (const std::string& path : JobRecord::List(folder)) {
        std::unique_ptr<JobRecord> record = JobRecord::Adopt(path);
        if (!record)
            continue;
        std::unique_ptr<ClusterJob> job = ClusterJob::Resume(std::move(record), SlurmTools::FromPath());
        job->SetInterruptions({ quitting, quitting });
        jobs.push_back(std::move(job));
    }
    bool toldRunning = false;
    while (!jobs.empty() && !quitting()) {
        for (auto job = jobs.begin(); job != jobs.end();) {
            (*job)->Poll();
            if (!(*job)->Finished()) {
                ++job;
                continue;
            }
            ClusterOutcome outcome = (*job)->Outcome();
            if (outcome.status != B_OK && outcome.status != B_INTERRUPTED) {
                std::string text = "The cluster job " + (*job)->JobId() + " that Scenecaster sent before it was last "
                    "closed has ended, and failed:\n"
                    + (outcome.message.empty() ? outcome.text : outcome.message);
                BMessage notice(ZV_CLUSTER_NOTICE);
                notice.AddString(ZV_FIELD_TEXT, text.c_str());
                target.Send(notice);
            } else if (outcome.status == B_OK) {
                BMessage news(ZV_EARLIER_JOB);
                news.AddString(ZV_FIELD_TEXT, "Earlier job landed");
                target.Send(news);
            }
            job = jobs.erase(job);
        }
        if (jobs.empty())
            break;
        if (!toldRunning) {
            BMessage news(ZV_EARLIER_JOB);
            news.AddString(ZV_FIELD_TEXT, "Earlier job runs");
            target.Send(news);
            toldRunning = true;
        }
        std::unique_lock lock(m_lock);
        m_quitChanged.wait_for(lock, EarlierJobsInterval, [this] { return m_quitting; });
    }
}
