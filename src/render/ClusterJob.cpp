#include "render/ClusterJob.h"

#include "render/JobHarvest.h"
#include "render/JobScript.h"
#include "render/PovRayReach.h"
#include "render/PovRayText.h"
#include "render/PrivateFile.h"
#include "render/SlurmCommand.h"
#include "render/SlurmReport.h"
#include "render/Trimmed.h"

#include "kit/kernel/OS.h"

#include <algorithm>
#include <filesystem>

// How the threads keep apart. Submit and Poll run on the summoner, Cancel on
// any other thread; m_lock guards the phase and what Poll has found, and is
// never held while a Slurm command runs or a file is read, so a cancel is
// never kept waiting by a look at the queue. The phase says who owns the
// job's end: Poll takes Finishing and Cancel takes Cancelling, each under
// m_lock and only from Running, so exactly one of them gathers the images
// and removes the job's folder. A cancel that comes while sbatch runs
// waits for Submit, which sees the cancel as soon as it has the job's id
// and ends the job itself. m_request, m_plan, m_tools and, once the job
// runs, m_folder and m_jobId do not change, so they are read without the
// lock.

namespace fs = std::filesystem;

namespace {

constexpr const char* JobName = "scenecaster";
constexpr const char* ScriptLeaf = "scenecaster-job.sh";

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ClusterOutcome Cancelled()
{
    ClusterOutcome outcome;
    outcome.status = B_INTERRUPTED;
    return outcome;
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

    std::string problem;
    const std::vector<ClusterTask>& tasks = m_plan.Tasks();
    if (status_t made = m_folder.Create(m_request.outputFolder, static_cast<int32>(tasks.size()), &problem);
        made != B_OK) {
        return refuse(made, problem);
    }
    JobScript script(m_request.povRay, m_request.sceneFolder);
    for (const ClusterTask& task : tasks) {
        std::string folder = m_folder.TaskFolder(task.index);
        // POV-Ray runs in the scene's folder, from where it reads a way to
        // the task's folder that its own path would not give it.
        std::optional<std::string> way = PovRayWayTo(folder, m_request.sceneFolder);
        std::optional<std::string> output = way ? PovRayPathText(*way + "/") : std::nullopt;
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

    PrivateFile file;
    if (status_t written = file.Create(ScriptLeaf, script.Text(), &problem); written != B_OK) {
        m_folder.Remove();
        return refuse(written, problem);
    }
    std::vector<std::string> argv = { m_tools.Sbatch(), "--parsable",
        "--array=0-" + std::to_string(tasks.size() - 1) };
    if (!m_request.partition.empty())
        argv.push_back("--partition=" + m_request.partition);
    // Slurm would read its own patterns ("%a", "\\") in an --output path, and
    // a folder with a backslash would make every task fail to launch: each
    // task writes its console itself, through the script, by a quoted path.
    argv.insert(argv.end(), { "--chdir=" + m_request.sceneFolder, std::string("--job-name=") + JobName,
        "--output=/dev/null", file.Path() });
    SlurmCommand::Result submitted = SlurmCommand::Run(argv);
    // sbatch has sent the script's text to Slurm, which keeps its own copy.
    file.Remove();

    std::string answer = Trimmed(submitted.output);
    // With several clusters sbatch answers "<id>;<cluster>".
    answer = answer.substr(0, answer.find(';'));
    if (submitted.Succeeded() && AllDigits(answer)) {
        sent.jobId = answer;
        return sent;
    }
    m_folder.Remove();
    if (!submitted.started)
        return refuse(submitted.status, "Slurm's sbatch could not be started: " + submitted.errors);
    std::string words = Trimmed(submitted.errors);
    if (words.empty())
        words = submitted.Succeeded() ? "sbatch gave no job id: " + Trimmed(submitted.output)
                                      : "sbatch ended with status " + std::to_string(submitted.status) + ".";
    return refuse(B_ERROR, "Slurm refused the job:\n" + words);
}

std::vector<std::string> ClusterJob::TaskArguments(const ClusterTask& task) const
{
    std::vector<std::string> arguments = { "-D", "-P" };
    if (m_plan.Frames()) {
        arguments.push_back("+KFI" + std::to_string(m_request.firstFrame));
        arguments.push_back("+KFF" + std::to_string(m_request.lastFrame));
        arguments.push_back("+SF" + std::to_string(task.first));
        arguments.push_back("+EF" + std::to_string(task.last));
    } else {
        arguments.push_back("+SR" + std::to_string(task.first));
        arguments.push_back("+ER" + std::to_string(task.last));
    }
    return arguments;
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
    ClusterProgress progress = JobWatch(m_plan, m_tools, m_folder, m_jobId, m_request.sceneFolder).Look(tasks);
    bool allEnded = std::all_of(tasks.begin(), tasks.end(), [](const TaskState& task) { return task.ended; });
    {
        std::lock_guard guard(m_lock);
        // A cancel that came meanwhile owns the job now.
        if (m_phase != Phase::Running)
            return;
        m_tasks = tasks;
        m_progress = progress;
        if (!allEnded)
            return;
        m_phase = Phase::Finishing;
    }
    std::vector<BandFile> bands;
    ClusterOutcome outcome = JobHarvest(m_plan, m_folder, m_jobId, m_request.outputFolder).Finish(tasks, &bands);
    m_folder.Remove();
    SetFinished(std::move(outcome), std::move(bands));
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
    std::string words;
    status_t ended = EndJob(jobId, &words);
    ClusterOutcome outcome = Cancelled();
    if (ended == B_OK) {
        // As a stopped render on this computer leaves the frames it
        // finished, so does a cancelled job; POV-Ray writes no image of a
        // frame it was cancelled in.
        if (m_plan.Frames())
            JobHarvest(m_plan, m_folder, jobId, m_request.outputFolder).GatherFrames();
        m_folder.Remove();
    } else {
        // Tasks may still write into the folder: it stays.
        outcome.message = words;
    }
    {
        std::lock_guard guard(m_lock);
        m_cancelStatus = ended;
    }
    SetFinished(std::move(outcome));
}

status_t ClusterJob::EndJob(const std::string& jobId, std::string* words) const
{
    SlurmCommand::Result cancelled = SlurmCommand::Run({ m_tools.Scancel(), jobId });
    std::string refusal;
    if (!cancelled.Succeeded() && !SlurmReport::UnknownJob(cancelled.errors))
        refusal = Trimmed(cancelled.errors);
    bigtime_t waited = 0;
    for (;;) {
        SlurmCommand::Result queue = SlurmCommand::Run({ m_tools.Squeue(), "-h", "-j", jobId, "-o", "%i %T" });
        if ((queue.Succeeded() && Trimmed(queue.output).empty())
            || (queue.started && SlurmReport::UnknownJob(queue.errors))) {
            return B_OK;
        }
        if (waited >= CancelLimit) {
            *words = "Slurm has not ended job " + jobId + " within " + std::to_string(CancelLimit / 1000000)
                + " s:\n" + Trimmed(queue.Succeeded() ? queue.output : queue.errors);
            if (!refusal.empty())
                *words += "\n" + refusal;
            return B_TIMED_OUT;
        }
        snooze(CancelCheckInterval);
        waited += CancelCheckInterval;
    }
}

void ClusterJob::SetFinished(ClusterOutcome outcome, std::vector<BandFile> bands)
{
    std::lock_guard guard(m_lock);
    m_outcome = std::move(outcome);
    m_bands = std::move(bands);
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

std::vector<BandFile> ClusterJob::Bands() const
{
    std::lock_guard guard(m_lock);
    return m_bands;
}
