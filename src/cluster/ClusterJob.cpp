#include "cluster/ClusterJob.h"

#include "cluster/JobGatherer.h"
#include "cluster/JobHarvest.h"
#include "cluster/JobManifest.h"
#include "cluster/JobOutcomeFile.h"
#include "cluster/JobScript.h"
#include "povray/PovRayNeeds.h"
#include "povray/PovRayReach.h"
#include "povray/PovRayText.h"
#include "cluster/PrivateFile.h"
#include "cluster/SlurmReport.h"
#include "base/Trimmed.h"

#include "kit/kernel/OS.h"

#include <algorithm>
#include <filesystem>

// How the threads keep apart. Submit and Poll run on the summoner, Cancel on
// any other thread; m_lock guards the phase and what Poll has found, and is
// never held while a Slurm command runs or a file is read, so a cancel is
// never kept waiting by a look at the queue. The phase says who owns the
// job's end: Poll takes Finishing and Cancel takes Cancelling, each under
// m_lock and only from Running, so exactly one of them finishes the job. A
// cancel that comes while sbatch runs waits for Submit, which sees the
// cancel as soon as it has the job's id and ends the job itself.
// m_request, m_plan, m_tools and, once the job runs, m_folder, the ids and
// the record do not change, so they are read without the lock.

namespace fs = std::filesystem;

namespace {

constexpr const char* JobName = "scenecaster";
constexpr const char* GathererName = "scenecaster-gather";
constexpr const char* ScriptLeaf = "scenecaster-job.sh";
constexpr const char* GatherScriptLeaf = "scenecaster-gather.sh";
// What the gathering step asks for: it streams the bands' rows.
constexpr const char* GathererMemory = "--mem=256M";
// The least memory a task asks for where memory is scheduled: what a scene
// holds itself comes on top of what its image needs.
constexpr uint64 LeastTaskMemory = 256ull << 20;
// How long the job's folder may take to show the gathering step's outcome
// (a shared file system shows a file late) once Slurm no longer has it.
constexpr std::chrono::seconds OutcomeGrace { 5 };

ClusterOutcome Cancelled()
{
    ClusterOutcome outcome;
    outcome.status = B_INTERRUPTED;
    return outcome;
}

ClusterOutcome Landed()
{
    return ClusterOutcome {};
}

}

ClusterJob::ClusterJob(ClusterRequest request)
    : ClusterJob(std::move(request), SlurmTools::FromPath())
{
}

ClusterJob::ClusterJob(ClusterRequest request, SlurmTools tools)
    : m_request(std::move(request))
    , m_plan(m_request)
    , m_tools(std::move(tools))
{
}

ClusterJob::~ClusterJob() = default;

std::unique_ptr<ClusterJob> ClusterJob::Resume(std::unique_ptr<JobRecord> record, SlurmTools tools)
{
    JobRecord::Content content = record->Contents();
    JobFolder folder = JobFolder::At(content.folder);
    std::optional<std::string> text = folder.ReadJobFile(JobFolder::ManifestLeaf);
    std::optional<JobManifest> manifest = text ? JobManifest::Parse(*text) : std::nullopt;
    ClusterRequest request = manifest ? manifest->Request() : ClusterRequest {};
    if (!manifest)
        request.scene = content.scene;
    auto job = std::make_unique<ClusterJob>(std::move(request), std::move(tools));
    job->m_folder = folder;
    job->m_jobId = content.jobId;
    job->m_gathererId = content.gathererId;
    job->m_record = std::move(record);
    job->m_tasks.assign(job->m_plan.Tasks().size(), TaskState {});
    job->m_phase = Phase::Running;
    if (!manifest) {
        // The images landed and the folder went; or the gathering step left
        // the outcome alone; or the folder is no job's at all.
        std::optional<std::string> written = folder.ReadJobFile(JobFolder::OutcomeLeaf);
        std::optional<ClusterOutcome> outcome = written ? JobOutcomeFile::Parse(*written) : std::nullopt;
        if (outcome) {
            job->FinishWith(*outcome);
        } else if (!folder.Exists()) {
            job->FinishWith(Landed());
        } else {
            ClusterOutcome unknown;
            unknown.status = B_ERROR;
            unknown.message = "The cluster job " + content.jobId + " left " + content.folder
                + ", which holds no description of it; it is left as it is.";
            job->m_record->Remove();
            job->SetFinished(unknown);
        }
    }
    return job;
}

void ClusterJob::SetInterruptions(Interruptions interruptions)
{
    m_interruptions = std::move(interruptions);
}

SlurmCommand::Limit ClusterJob::LookLimitNow() const
{
    return SlurmCommand::Limit::For(LookLimit, m_interruptions.stopped);
}

status_t ClusterJob::Submit()
{
    {
        std::lock_guard guard(m_lock);
        if (m_phase == Phase::Finished && m_cancelAsked)
            return B_INTERRUPTED;
        if (m_phase != Phase::Ready)
            return B_NOT_ALLOWED;
        m_phase = Phase::Submitting;
    }
    Submission sent = Send();

    std::unique_lock lock(m_lock);
    if (sent.jobId.empty()) {
        ClusterOutcome outcome = m_cancelAsked ? Cancelled() : sent.failure;
        m_phase = Phase::Finished;
        m_outcome = outcome;
        m_changed.notify_all();
        return outcome.status;
    }
    m_jobId = sent.jobId;
    m_gathererId = sent.gathererId;
    m_tasks.assign(m_plan.Tasks().size(), TaskState {});
    m_progress = JobWatch(m_plan, m_tools, m_folder, m_jobId, m_request.sceneFolder).Count(m_tasks);
    if (m_cancelAsked) {
        m_phase = Phase::Cancelling;
        m_changed.notify_all();
        lock.unlock();
        FinishCancelled(sent.jobId);
        return B_INTERRUPTED;
    }
    m_phase = Phase::Running;
    m_changed.notify_all();
    return B_OK;
}

std::vector<std::string> ClusterJob::SubmitOptions() const
{
    std::vector<std::string> options = { "--array=0-" + std::to_string(m_plan.Tasks().size() - 1) };
    if (!m_request.partition.empty())
        options.push_back("--partition=" + m_request.partition);
    // Slurm would read its own patterns ("%a", "\\") in an --output path, and
    // a folder with a backslash would make every task fail to launch: each
    // task writes its console itself, through the script, by a quoted path.
    options.insert(options.end(), { "--chdir=" + m_request.sceneFolder, std::string("--job-name=") + JobName,
        "--output=/dev/null", "--requeue" });
    if (m_request.threads > 0)
        options.push_back("--cpus-per-task=" + std::to_string(m_request.threads));
    return options;
}

ClusterJob::Submission ClusterJob::Send()
{
    Submission sent;
    auto refuse = [&sent](status_t status, std::string message) {
        sent.failure.status = status;
        sent.failure.message = std::move(message);
        return sent;
    };
    if (!m_plan.Problem().empty())
        return refuse(B_BAD_VALUE, m_plan.Problem());
    if (!m_tools.Found())
        return refuse(B_ENTRY_NOT_FOUND, m_tools.MissingText());
    std::error_code error;
    if (m_request.sceneFolder.empty() || m_request.sceneFolder.front() != '/'
        || !fs::is_directory(m_request.sceneFolder, error)) {
        return refuse(B_ENTRY_NOT_FOUND, "The scene's folder " + m_request.sceneFolder + " is not a folder on this computer.");
    }
    // The nodes know nothing of this program's working folder.
    if (m_request.outputFolder.empty() || m_request.outputFolder.front() != '/')
        return refuse(B_BAD_VALUE, "The output folder " + m_request.outputFolder + " is not a full path.");

    // A submission is short even when the controller does not answer; one
    // that is under way when the program quits gets QuitGrace to finish, so
    // that a job Slurm has taken is known and kept in its record.
    std::optional<Clock::time_point> quitAt;
    auto giveUp = [this, &quitAt] {
        if (!quitAt && m_interruptions.quitting && m_interruptions.quitting())
            quitAt = Clock::now();
        return quitAt && Clock::now() >= *quitAt + QuitGrace;
    };
    SlurmCommand::Limit limit = SlurmCommand::Limit::For(LookLimit, giveUp);

    std::string problem;
    const std::vector<ClusterTask>& tasks = m_plan.Tasks();
    if (status_t made = m_folder.Create(m_request.outputFolder, static_cast<int32>(tasks.size()), &problem);
        made != B_OK) {
        return refuse(made, problem);
    }
    if (m_folder.WriteJobFile(JobFolder::ManifestLeaf, JobManifest::Of(m_request).Text()) != B_OK) {
        m_folder.Remove();
        return refuse(B_IO_ERROR, "The job's description cannot be written into " + m_folder.Path() + ".");
    }
    JobScript script(m_request.povRay, m_request.sceneFolder);
    for (const ClusterTask& task : tasks) {
        std::string folder = m_folder.TaskFolder(task.index);
        // POV-Ray runs in the scene's folder, from where it reads a way to
        // the task's folder that its own path would not give it.
        std::optional<std::string> way = PovRayWayTo(folder, m_request.sceneFolder);
        std::optional<std::string> output = way ? PovRayPathText(*way + "/" + m_request.outputName) : std::nullopt;
        if (!output) {
            m_folder.Remove();
            return refuse(B_BAD_VALUE,
                "POV-Ray cannot be given " + folder + ": "
                    + (way ? std::string("its command line takes no path that holds both ' and \"")
                           : "POV-Ray 3.7 reads no letter outside ASCII in a path, nor one of more than "
                               + std::to_string(PovRayMostPathBytes) + " bytes, and there is no other way to it from "
                               + m_request.sceneFolder + "."));
        }
        std::vector<std::string> arguments = m_request.povRayOptions;
        std::vector<std::string> own = TaskArguments(task);
        arguments.push_back("+O" + *output);
        arguments.insert(arguments.end(), own.begin(), own.end());
        script.AddTask(task.index, folder, std::move(arguments));
    }

    std::vector<std::string> options = SubmitOptions();
    // Where memory is given out like CPUs, a task that asks for none gets a
    // whole node's, and the tasks would run one to a node.
    if (m_tools.SchedulesMemory(limit).value_or(false)) {
        uint64 bytes = std::max(LeastTaskMemory,
            PovRayNeeds::MemoryBytes(m_request.width, m_request.height, m_request.threads));
        options.push_back("--mem=" + std::to_string((bytes + (1u << 20) - 1) >> 20) + "M");
    }

    PrivateFile file;
    if (status_t written = file.Create(ScriptLeaf, script.Text(), &problem); written != B_OK) {
        m_folder.Remove();
        return refuse(written, problem);
    }
    SlurmCommand::Result submitted = m_tools.Submit(options, file.Path(), limit);
    // sbatch has sent the script's text to Slurm, which keeps its own copy.
    file.Remove();

    std::string id = SlurmTools::SubmittedId(submitted.output);
    if (submitted.Succeeded() && !id.empty()) {
        sent.jobId = id;
        sent.gathererId = SubmitGatherer(id, limit);
        Keep(sent.jobId, sent.gathererId);
        return sent;
    }
    m_folder.Remove();
    if (!submitted.started)
        return refuse(submitted.status, "Slurm's sbatch could not be started: " + submitted.errors);
    std::string words = Trimmed(submitted.errors);
    if (submitted.timedOut)
        return refuse(B_TIMED_OUT, "Slurm did not take the job: its controller does not answer.\n" + words);
    if (words.empty())
        words = submitted.Succeeded() ? "sbatch gave no job id: " + Trimmed(submitted.output)
                                      : "sbatch ended with status " + std::to_string(submitted.status) + ".";
    return refuse(B_ERROR, "Slurm refused the job:\n" + words);
}

// The gathering step, after every task of the array whatever way it ended;
// empty when it could not be sent, and the program then gathers itself.
std::string ClusterJob::SubmitGatherer(const std::string& jobId, const SlurmCommand::Limit& limit)
{
    if (m_request.gatherer.empty())
        return {};
    std::string problem;
    PrivateFile file;
    if (file.Create(GatherScriptLeaf, JobScript::GatherText(m_request.gatherer, m_folder.Path(), jobId), &problem)
        != B_OK) {
        return {};
    }
    std::vector<std::string> options = { "--dependency=afterany:" + jobId, "--kill-on-invalid-dep=yes",
        std::string("--job-name=") + GathererName, "--output=/dev/null", "--chdir=" + m_request.outputFolder,
        "--requeue" };
    if (!m_request.partition.empty())
        options.push_back("--partition=" + m_request.partition);
    if (m_tools.SchedulesMemory(limit).value_or(false))
        options.push_back(GathererMemory);
    SlurmCommand::Result submitted = m_tools.Submit(options, file.Path(), limit);
    file.Remove();
    return submitted.Succeeded() ? SlurmTools::SubmittedId(submitted.output) : std::string();
}

void ClusterJob::Keep(const std::string& jobId, const std::string& gathererId)
{
    if (m_request.recordFolder.empty())
        return;
    std::string problem;
    m_record = JobRecord::Create(m_request.recordFolder, { m_folder.Path(), jobId, gathererId, m_request.scene },
        &problem);
}

std::vector<std::string> ClusterJob::TaskArguments(const ClusterTask& task) const
{
    std::vector<std::string> arguments = { "-D", "-P" };
    if (m_plan.Frames()) {
        arguments.push_back("+KFI" + std::to_string(m_request.initialFrame.value_or(m_request.firstFrame)));
        arguments.push_back("+KFF" + std::to_string(m_request.finalFrame.value_or(m_request.lastFrame)));
        arguments.push_back("+SF" + std::to_string(task.first));
        arguments.push_back("+EF" + std::to_string(task.last));
    } else if (!(task.first == 1 && task.last == m_request.height)) {
        // A band that is the whole image needs no rows: POV-Ray would read
        // +ER1 of an image one row high as a fraction. Of rows the options
        // render, a band renders its part.
        RowBand rows = { task.first, task.last };
        if (m_request.rendered)
            rows = { std::max(rows.first, m_request.rendered->first), std::min(rows.last, m_request.rendered->last) };
        arguments.push_back("+SR" + std::to_string(rows.first));
        arguments.push_back("+ER" + std::to_string(rows.last));
    }
    return arguments;
}

bool ClusterJob::GathererGone()
{
    SlurmCommand::Result queue = m_tools.Queue(m_gathererId, "%i %T", LookLimitNow());
    bool gone = (queue.Succeeded() && Trimmed(queue.output).empty())
        || (queue.started && !queue.timedOut && !queue.stopped && SlurmReport::UnknownJob(queue.errors));
    if (!gone) {
        m_gathererGoneSince.reset();
        return false;
    }
    if (!m_gathererGoneSince)
        m_gathererGoneSince = Clock::now();
    return Clock::now() - *m_gathererGoneSince >= OutcomeGrace;
}

void ClusterJob::Poll()
{
    std::lock_guard polling(m_pollLock);
    std::vector<TaskState> tasks;
    {
        std::lock_guard guard(m_lock);
        if (m_phase != Phase::Running)
            return;
        tasks = m_tasks;
    }
    JobWatch watch(m_plan, m_tools, m_folder, m_jobId, m_request.sceneFolder);
    watch.SetLimit(LookLimit, m_interruptions.stopped);
    ClusterProgress progress = watch.Look(tasks);
    bool allEnded = std::all_of(tasks.begin(), tasks.end(), [](const TaskState& task) { return task.ended; });
    // The gathering step's work is the job's end: the folder is gone once
    // the images have landed, and holds the outcome of a job that failed.
    std::optional<ClusterOutcome> end;
    if (!m_folder.Exists()) {
        end = Landed();
    } else if (std::optional<std::string> written = m_folder.ReadJobFile(JobFolder::OutcomeLeaf)) {
        end = JobOutcomeFile::Parse(*written);
    }
    bool gatherHere = !end && allEnded && (m_gathererId.empty() || GathererGone());
    progress.gathering = allEnded && !end;
    {
        std::lock_guard guard(m_lock);
        // A cancel that came meanwhile owns the job now.
        if (m_phase != Phase::Running)
            return;
        m_tasks = tasks;
        m_progress = progress;
        if (!end && !gatherHere)
            return;
        m_phase = Phase::Finishing;
    }
    if (!end) {
        // No gathering step, or one that ended without doing its work (the
        // gatherer is not on the node, the node failed): it is done here.
        std::optional<std::string> complaint = m_folder.ReadJobFile(JobFolder::GatherLogLeaf);
        JobGatherer gatherer(m_folder, m_jobId, m_tools);
        gatherer.SetStopped(m_interruptions.stopped);
        std::optional<ClusterOutcome> gathered = gatherer.Run();
        if (!gathered) {
            // Stopped half-way (the program quits): the job stays as it is,
            // for its record to tell the next start.
            std::lock_guard guard(m_lock);
            m_phase = Phase::Running;
            m_changed.notify_all();
            return;
        }
        ClusterOutcome outcome = *gathered;
        if (complaint && outcome.status == B_OK)
            std::fprintf(stderr, "Scenecaster: the job's gathering step did not run (%s); gathered here.\n",
                Trimmed(*complaint).c_str());
        end = outcome;
    }
    FinishWith(*end);
}

void ClusterJob::FinishWith(ClusterOutcome outcome)
{
    // Told now, so never again: the folder and the record go.
    m_folder.Remove();
    if (m_record)
        m_record->Remove();
    if (outcome.status == B_OK) {
        // The images landed: every task ended well, whatever the last look
        // saw before the gathering step took the tasks' files away.
        std::lock_guard guard(m_lock);
        m_progress.finished = m_progress.tasks;
        m_progress.pending = m_progress.running = m_progress.failed = m_progress.requeued = 0;
        m_progress.framesDone = m_progress.frames;
        m_progress.gathering = false;
        m_progress.waiting.clear();
        m_progress.trouble.clear();
    }
    SetFinished(std::move(outcome));
}

status_t ClusterJob::Cancel()
{
    std::unique_lock lock(m_lock);
    m_cancelAsked = true;
    for (;;) {
        switch (m_phase) {
        case Phase::Ready:
            m_phase = Phase::Finished;
            m_outcome = Cancelled();
            m_changed.notify_all();
            return B_OK;
        case Phase::Running: {
            m_phase = Phase::Cancelling;
            std::string jobId = m_jobId;
            lock.unlock();
            FinishCancelled(jobId);
            lock.lock();
            return m_cancelStatus;
        }
        case Phase::Submitting:
        case Phase::Cancelling:
        case Phase::Finishing:
            // Another thread owns the job's end for now; it says when it is
            // done.
            m_changed.wait(lock);
            break;
        case Phase::Finished:
            return m_cancelStatus;
        }
    }
}

void ClusterJob::FinishCancelled(const std::string& jobId)
{
    // Whatever becomes of the cancel, the user wants no word of this job's
    // end: the gathering step lands what was rendered and says nothing.
    m_folder.WriteJobFile(JobFolder::CancelledLeaf, "cancelled\n");
    std::string words;
    status_t ended = EndJob(jobId, &words);
    ClusterOutcome outcome = Cancelled();
    if (ended == B_OK) {
        if (!m_gathererId.empty())
            m_tools.Cancel(m_gathererId, SlurmCommand::Limit::For(QuitGrace));
        // As a stopped render on this computer leaves the frames it
        // finished, so does a cancelled job; POV-Ray writes no image of a
        // frame it was cancelled in.
        if (m_plan.Frames())
            JobHarvest(m_plan, m_folder, jobId, m_request.outputFolder).GatherFrames();
        m_folder.Remove();
        if (m_record)
            m_record->Remove();
    } else {
        // Tasks may still run and write into the folder: it stays, and so
        // does the record, for the next start.
        outcome.message = words;
    }
    {
        std::lock_guard guard(m_lock);
        m_cancelStatus = ended;
    }
    SetFinished(std::move(outcome));
}

status_t ClusterJob::EndJob(const std::string& jobId, std::string* words)
{
    // The limit is the clock's, and covers the commands' own time: Slurm's
    // commands take seconds each against a controller that is not there.
    Clock::time_point deadline = Clock::now() + CancelLimit;
    bool quitSeen = false;
    auto giveUp = [&] {
        if (!quitSeen && m_interruptions.quitting && m_interruptions.quitting()) {
            quitSeen = true;
            deadline = std::min(deadline, Clock::now() + QuitGrace);
        }
        return Clock::now() >= deadline;
    };
    SlurmCommand::Limit limit { deadline + std::chrono::seconds(1), giveUp };
    std::string refusal;
    std::string shown;
    for (;;) {
        SlurmCommand::Result cancelled = m_tools.Cancel(jobId, limit);
        // What a scancel that ran to its end said; one ended at the limit
        // says nothing new.
        if (!cancelled.Succeeded() && !cancelled.stopped && !cancelled.timedOut
            && !SlurmReport::UnknownJob(cancelled.errors) && !Trimmed(cancelled.errors).empty())
            refusal = Trimmed(cancelled.errors);
        if (giveUp())
            break;
        SlurmCommand::Result queue = m_tools.Queue(jobId, "%i %T", limit);
        if ((queue.Succeeded() && Trimmed(queue.output).empty())
            || (queue.started && !queue.timedOut && !queue.stopped && SlurmReport::UnknownJob(queue.errors))) {
            return B_OK;
        }
        if (!queue.stopped && !queue.timedOut)
            shown = Trimmed(queue.Succeeded() ? queue.output : queue.errors);
        if (giveUp())
            break;
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        snooze(std::clamp<bigtime_t>(left, 0, CancelCheckInterval));
    }
    std::string said = shown;
    if (!refusal.empty() && refusal != shown)
        said += (said.empty() ? "" : "\n") + refusal;
    *words = "Slurm has not confirmed that the cluster job " + jobId + " is cancelled";
    if (!said.empty())
        *words += ":\n" + said;
    *words += "\nIt may still run, and its images then land where this render would have put them. To cancel it, "
              "run:\nscancel " + jobId;
    return B_TIMED_OUT;
}

void ClusterJob::SetFinished(ClusterOutcome outcome)
{
    std::lock_guard guard(m_lock);
    m_outcome = std::move(outcome);
    m_phase = Phase::Finished;
    m_changed.notify_all();
}

bool ClusterJob::Finished() const
{
    std::lock_guard guard(m_lock);
    return m_phase == Phase::Finished;
}

ClusterProgress ClusterJob::Progress() const
{
    std::lock_guard guard(m_lock);
    return m_progress;
}

ClusterOutcome ClusterJob::Outcome() const
{
    std::lock_guard guard(m_lock);
    return m_outcome;
}

std::string ClusterJob::JobId() const
{
    std::lock_guard guard(m_lock);
    return m_jobId;
}

std::string ClusterJob::GathererId() const
{
    std::lock_guard guard(m_lock);
    return m_gathererId;
}
