#include "cluster/JobWatch.h"

#include "cluster/JobScript.h"
#include "cluster/SlurmCommand.h"
#include "cluster/SlurmReport.h"
#include "base/Trimmed.h"

#include <algorithm>
#include <charconv>
#include <fstream>

namespace {

// "Rendering frame K of N": K, or 0 for any other line.
int32 RenderingFrame(const std::string& line)
{
    static constexpr char Lead[] = "Rendering frame ";
    if (line.rfind(Lead, 0) != 0)
        return 0;
    const char* start = line.c_str() + sizeof Lead - 1;
    const char* end = line.c_str() + line.size();
    int32 frame = 0;
    auto read = std::from_chars(start, end, frame);
    if (read.ec != std::errc() || std::string_view(read.ptr, static_cast<size_t>(end - read.ptr)).rfind(" of ", 0) != 0)
        return 0;
    return frame;
}

// Slurm's final states; in any other a task is still Slurm's to run.
bool FinalState(const std::string& state)
{
    static constexpr const char* Final[] = { "COMPLETED", "CANCELLED", "FAILED", "TIMEOUT", "NODE_FAIL", "PREEMPTED",
        "BOOT_FAIL", "DEADLINE", "OUT_OF_MEMORY" };
    return std::any_of(std::begin(Final), std::end(Final), [&](const char* final) { return state == final; });
}

}

JobWatch::JobWatch(const ClusterPlan& plan, const SlurmTools& tools, const JobFolder& folder, const std::string& jobId,
    const std::string& sceneFolder)
    : m_plan(plan)
    , m_tools(tools)
    , m_folder(folder)
    , m_jobId(jobId)
    , m_sceneFolder(sceneFolder)
{
}

void JobWatch::SetLimit(std::chrono::seconds limit, std::function<bool()> stopped)
{
    m_limit = limit;
    m_stopped = std::move(stopped);
}

ClusterProgress JobWatch::Look(std::vector<TaskState>& tasks) const
{
    // The queue first, the status files after: a task that the queue no
    // longer shows has ended, and if its script ran to its end, its status
    // file was written before that.
    SlurmCommand::Result queue
        = m_tools.Queue(m_jobId, SlurmReport::QueueFormat, SlurmCommand::Limit::For(m_limit, m_stopped));
    bool queueKnown = true;
    std::string trouble;
    std::string waiting;
    std::vector<SlurmReport::QueueRecord> records;
    if (queue.Succeeded()) {
        records = SlurmReport::ParseQueue(queue.output);
    } else if (!(queue.started && !queue.timedOut && !queue.stopped && SlurmReport::UnknownJob(queue.errors))) {
        queueKnown = false;
        trouble = Trimmed(queue.errors);
    }
    if (queueKnown) {
        for (TaskState& task : tasks)
            task.queueState.clear();
        for (const SlurmReport::QueueRecord& record : records) {
            for (int32 id : record.tasks) {
                if (size_t(id) >= tasks.size())
                    continue;
                TaskState& task = tasks[size_t(id)];
                task.queueState = record.state;
                if (record.state == "RUNNING")
                    task.ranOnce = true;
            }
            if (record.state == "PENDING" && record.reason != "None" && waiting.empty())
                waiting = record.reason;
        }
    }

    std::vector<int32> vanished;
    for (size_t index = 0; index < tasks.size(); ++index) {
        TaskState& task = tasks[index];
        if (!task.ended)
            ReadStatus(static_cast<int32>(index), task);
        // The script writes the status just before it exits: a task that
        // still shows in the queue is ending, and has ended only once Slurm
        // agrees, so that nothing of a finished job is left running.
        if (task.ended && queueKnown && !task.queueState.empty())
            task.ended = false;
        if (task.ended)
            continue;
        if (queueKnown && task.queueState.empty())
            vanished.push_back(static_cast<int32>(index));
        else if (queueKnown)
            task.missingSince.reset();
    }
    if (!vanished.empty())
        Vanished(vanished, tasks, trouble);
    for (size_t index = 0; index < tasks.size(); ++index)
        ReadConsole(static_cast<int32>(index), tasks[index]);

    ClusterProgress progress = Count(tasks);
    progress.waiting = waiting;
    progress.trouble = trouble;
    return progress;
}

void JobWatch::ReadStatus(int32 index, TaskState& task) const
{
    std::optional<std::string> status = m_folder.ReadTaskFile(index, JobFolder::StatusLeaf);
    if (!status)
        return;
    std::string words = Trimmed(*status);
    std::string lead = std::string(JobScript::PovRayWord) + " ";
    std::string signalled = std::string(" ") + JobScript::SignalledWord;
    int32 value = 0;
    if (words.rfind(lead, 0) == 0) {
        const char* start = words.c_str() + lead.size();
        const char* end = words.c_str() + words.size();
        auto read = std::from_chars(start, end, value);
        std::string_view rest(read.ptr, static_cast<size_t>(end - read.ptr));
        if (read.ec == std::errc() && (rest.empty() || rest == signalled)) {
            task.povRayStatus = value;
            // A signalled task is Slurm's to tell about: it ends once it has
            // left the queue and Slurm says why.
            task.signalled = !rest.empty();
            task.ended = !task.signalled;
            return;
        }
    }
    task.ended = true;
    if (words == JobScript::NoSceneFolderWord)
        task.problem = "its node could not enter the scene's folder " + m_sceneFolder
            + ", which must be reachable from the cluster's nodes.";
    else
        task.problem = "it left a status that says nothing known: " + words;
}

void JobWatch::Vanished(const std::vector<int32>& indices, std::vector<TaskState>& tasks, std::string& trouble) const
{
    SlurmCommand::Result shown = m_tools.ShowJob(m_jobId, SlurmCommand::Limit::For(m_limit, m_stopped));
    std::vector<SlurmReport::TaskRecord> records;
    bool answered = shown.Succeeded()
        || (shown.started && !shown.timedOut && !shown.stopped && SlurmReport::UnknownJob(shown.errors));
    if (shown.Succeeded())
        records = SlurmReport::ParseJobRecords(shown.output);
    else if (!answered && trouble.empty())
        trouble = Trimmed(shown.errors);

    auto now = std::chrono::steady_clock::now();
    for (int32 index : indices) {
        TaskState& task = tasks[size_t(index)];
        if (!task.missingSince)
            task.missingSince = now;
        bool graceOver = now - *task.missingSince >= StatusGrace;
        std::string folder = m_folder.TaskFolder(index);
        auto record = std::find_if(records.begin(), records.end(), [index](const SlurmReport::TaskRecord& found) {
            return std::find(found.tasks.begin(), found.tasks.end(), index) != found.tasks.end();
        });
        if (record == records.end()) {
            // A signalled task whose record Slurm has dropped: POV-Ray's
            // own status is all there is to tell.
            if (answered && task.povRayStatus) {
                task.ended = true;
            } else if (answered && graceOver) {
                task.ended = true;
                task.problem = "it left Slurm's queue without leaving POV-Ray's status in " + folder
                    + ", and Slurm no longer knows it.";
            }
            continue;
        }
        if (!FinalState(record->state)) {
            // Between two of Slurm's own looks; the next one shows it again.
            task.queueState = record->state;
            task.missingSince.reset();
            continue;
        }
        std::string slurm = " (Slurm: " + record->Words() + ")";
        if (record->exitCode.rfind(std::to_string(JobScript::FolderUnreachable) + ":", 0) == 0) {
            task.ended = true;
            task.problem = "its node could not reach the task's folder " + folder
                + "; the output folder must be reachable from the cluster's nodes" + slurm + ".";
        } else if (record->state == "COMPLETED" || (record->state == "FAILED" && record->reason == "NonZeroExitCode")) {
            // The script ran to its end, so its status file is there, or
            // soon will be where a shared file system shows it late. A
            // signal that did not come from Slurm leaves POV-Ray's status
            // to tell.
            if (task.povRayStatus) {
                task.ended = true;
            } else if (graceOver) {
                task.ended = true;
                task.problem = "it ended without leaving POV-Ray's status in " + folder + slurm + ".";
            }
        } else {
            task.ended = true;
            task.problem = "Slurm ended it: " + record->Words();
        }
    }
}

void JobWatch::ReadConsole(int32 index, TaskState& task) const
{
    std::ifstream file(m_folder.TaskFile(index, JobFolder::ConsoleLeaf), std::ios::binary);
    if (!file)
        return;
    file.seekg(task.consoleRead);
    if (!file)
        return;
    char chunk[16384];
    for (;;) {
        file.read(chunk, sizeof chunk);
        std::streamsize count = file.gcount();
        if (count <= 0)
            break;
        task.consoleRead += count;
        for (std::streamsize i = 0; i < count; ++i) {
            char c = chunk[i];
            if (c != '\n' && c != '\r') {
                // A line that long is no frame line; its start is enough.
                if (task.consoleLine.size() < 256)
                    task.consoleLine += c;
                continue;
            }
            if (int32 frame = RenderingFrame(task.consoleLine); frame > task.frameSeen)
                task.frameSeen = frame;
            task.consoleLine.clear();
        }
    }
}

ClusterProgress JobWatch::Count(const std::vector<TaskState>& tasks) const
{
    ClusterProgress progress;
    progress.tasks = static_cast<int32>(tasks.size());
    progress.frames = m_plan.FrameCount();
    for (size_t index = 0; index < tasks.size(); ++index) {
        const TaskState& task = tasks[index];
        if (task.ended) {
            ++progress.finished;
            if (!task.Succeeded())
                ++progress.failed;
        } else if (task.queueState == "PENDING") {
            ++progress.pending;
            if (task.ranOnce)
                ++progress.requeued;
        } else {
            ++progress.running;
        }
        progress.framesDone += FramesDone(static_cast<int32>(index), task);
    }
    return progress;
}

int32 JobWatch::FramesDone(int32 index, const TaskState& task) const
{
    if (!m_plan.Frames() || size_t(index) >= m_plan.Tasks().size())
        return 0;
    const ClusterTask& planned = m_plan.Tasks()[size_t(index)];
    int32 frames = planned.last - planned.first + 1;
    if (task.Succeeded())
        return frames;
    // POV-Ray says "Rendering frame K of N" as it starts a frame, the first
    // twice; the frames before K are done.
    return std::clamp(task.frameSeen - 1, 0, frames);
}
