#include "cluster/ClusterRun.h"

#include "cluster/BandPlan.h"
#include "cluster/ClusterJob.h"
#include "cluster/ClusterPlan.h"
#include "image/JoinBands.h"
#include "cluster/SceneSampling.h"
#include "cluster/SlurmWords.h"

#include "base/Messages.h"
#include "kit/app/Message.h"

#include <algorithm>
#include <cstdio>

namespace {

bool SameProgress(const ClusterProgress& a, const ClusterProgress& b)
{
    return a.tasks == b.tasks && a.pending == b.pending && a.running == b.running && a.finished == b.finished
        && a.failed == b.failed && a.frames == b.frames && a.framesDone == b.framesDone && a.waiting == b.waiting
        && a.trouble.empty() == b.trouble.empty() && a.requeued == b.requeued && a.gathering == b.gathering;
}

}

int32 ClusterRun::DefaultBands(int32 height)
{
    int32 blocks = (std::max(height, 1) + BandPlan::BlockRows - 1) / BandPlan::BlockRows;
    return ClusterPlan::DefaultTasks(blocks);
}

ClusterRequest ClusterRun::RequestFor(const Launch& launch)
{
    ClusterRequest request;
    if (!launch.arguments.empty()) {
        request.povRay = launch.arguments.front();
        request.povRayOptions.assign(launch.arguments.begin() + 1, launch.arguments.end());
    }
    request.sceneFolder = launch.folder;
    request.outputFolder = launch.writeFolder;
    request.partition = launch.partition;
    request.width = launch.width;
    request.height = launch.height;
    request.antiAliased = launch.antiAliased;
    request.threads = launch.threads;
    request.scene = launch.scene;
    request.imageFile = launch.imageFile;
    request.outputName = launch.outputName;
    request.type = launch.type;
    request.gatherer = launch.gatherer;
    request.recordFolder = launch.recordFolder;
    if (launch.animation) {
        request.split = ClusterRequest::Split::Frames;
        request.firstFrame = launch.firstFrame;
        request.lastFrame = launch.lastFrame;
        request.initialFrame = launch.initialFrame;
        request.finalFrame = launch.finalFrame;
        request.tasks = launch.tasks;
        return request;
    }
    request.split = ClusterRequest::Split::Bands;
    // A still whose bands could not be joined is rendered whole, by one
    // task, and so is one whose scene samples at random.
    RowBand rows = launch.rows.value_or(RowBand { 1, launch.height });
    int32 bands = launch.tasks > 0 ? launch.tasks : DefaultBands(rows.Rows());
    if (!BandPlan::CanJoin(launch.type, request.povRayOptions) || launch.whole)
        bands = 1;
    // The bands of the rows rendered keep the grid of POV-Ray's blocks a
    // render of those rows has, which starts at their first; the first
    // and the last band hold the rows above and below too, black in
    // their files as in the image rendered here.
    request.bands = BandPlan(rows.Rows(), bands).Bands();
    for (RowBand& band : request.bands) {
        band.first += rows.first - 1;
        band.last += rows.first - 1;
    }
    if (!request.bands.empty()) {
        request.bands.front().first = 1;
        request.bands.back().last = launch.height;
    }
    if (launch.rows && request.bands.size() > 1)
        request.rendered = rows;
    if (request.bands.size() > 1) {
        for (const std::string& option : BandPlan::BandOptions(launch.type))
            request.povRayOptions.push_back(option);
    }
    return request;
}

ClusterRun::Result ClusterRun::Drive(const Launch& launch, const kit::Messenger& progress, const Waiter& waiter,
    const ClusterJob::Interruptions& interruptions)
{
    Launch given = launch;
    // Read here, on the summoner, as the job is sent.
    if (!given.animation && !given.whole && SceneSampling::UsesRandomSampling(given.scene))
        given.whole = true;
    ClusterJob job(RequestFor(given));
    job.SetInterruptions(interruptions);
    Result result;
    status_t sent = job.Submit();
    // A stop that came while sbatch ran is honoured as soon as there is a
    // job to end; one that finds the job already ended leaves it so.
    auto stop = [&job, &result]() {
        result.stopped = true;
        if (job.Cancel() != B_OK) {
            result.notice = job.Outcome().message;
            std::fprintf(stderr, "Scenecaster: %s\n", result.notice.c_str());
        }
        return result;
    };
    if (sent != B_OK) {
        if (job.Outcome().status == B_INTERRUPTED)
            return stop();
        return Ended(job.Outcome());
    }

    ClusterProgress reported;
    bool first = true;
    std::string troubleTold;
    for (;;) {
        job.Poll();
        if (job.Finished())
            break;
        ClusterProgress seen = job.Progress();
        if (first || !SameProgress(seen, reported))
            Report(progress, seen, job.JobId());
        first = false;
        reported = seen;
        // What keeps the job from starting for good is said once, in an
        // alert, beside the short words of the status line.
        if (std::string trouble = SlurmWords::Trouble(seen, job.JobId()); !trouble.empty() && trouble != troubleTold) {
            BMessage notice(ZV_CLUSTER_NOTICE);
            notice.AddString(ZV_FIELD_TEXT, trouble.c_str());
            progress.Send(notice);
            troubleTold = trouble;
        }
        // The wait ends at once on Stop!, and so does a look under way
        // (interruptions), so the job is cancelled without waiting for the
        // next look or for a command that Slurm keeps waiting.
        Wake wake = waiter(ClusterJob::PollInterval);
        if (wake == Wake::Stopped)
            return stop();
        if (wake == Wake::Quitting) {
            // The job goes on by itself, and its gathering step lands its
            // images; its record tells the next start about it.
            result.stopped = true;
            std::fprintf(stderr, "Scenecaster: the cluster job %s goes on; its images land in %s\n",
                job.JobId().c_str(), launch.writeFolder.c_str());
            return result;
        }
    }
    Report(progress, job.Progress(), job.JobId());
    if (waiter(0) != Wake::TimeUp) {
        // Stopped at the very end: what landed stays, as it would here.
        result.stopped = true;
        return result;
    }
    return Ended(job.Outcome());
}

ClusterRun::Result ClusterRun::Ended(const ClusterOutcome& outcome)
{
    Result result;
    result.status = outcome.status;
    if (outcome.status == B_INTERRUPTED) {
        result.stopped = true;
        return result;
    }
    if (outcome.status != B_OK) {
        result.error = outcome.message.empty() ? outcome.text : outcome.message;
        // A task whose POV-Ray failed has POV-Ray's words, after the
        // task's name; anything else is Slurm's or the program's.
        result.errorIsPovRays = outcome.status > 0 && outcome.task >= 0;
        if (result.errorIsPovRays)
            result.task = outcome.taskName;
    }
    return result;
}

void ClusterRun::Report(const kit::Messenger& progress, const ClusterProgress& seen, const std::string& jobId)
{
    BMessage report(ZV_RENDER_PROGRESS);
    int32 done = seen.frames > 0 ? seen.framesDone : seen.finished;
    int32 all = seen.frames > 0 ? seen.frames : seen.tasks;
    report.AddInt32(ZV_FIELD_PERCENT, all > 0 ? done * 100 / all : 0);
    report.AddInt32(ZV_FIELD_PIXELS, 0);
    report.AddInt32(ZV_FIELD_TOTAL, 0);
    report.AddInt32(ZV_FIELD_TASKS, seen.tasks);
    report.AddInt32(ZV_FIELD_TASKS_RUNNING, seen.running);
    report.AddInt32(ZV_FIELD_TASKS_DONE, seen.finished);
    if (seen.frames > 0) {
        report.AddInt32(ZV_FIELD_FRAMES, seen.frames);
        report.AddInt32(ZV_FIELD_FRAMES_DONE, seen.framesDone);
    }
    report.AddString(ZV_FIELD_CLUSTER_STATUS, SlurmWords::Status(seen).c_str());
    report.AddString(ZV_FIELD_JOB, jobId.c_str());
    progress.Send(report);
}
