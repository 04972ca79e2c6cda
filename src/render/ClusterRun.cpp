#include "render/ClusterRun.h"

#include "render/BandPlan.h"
#include "render/ClusterJob.h"
#include "render/ClusterPlan.h"
#include "image/JoinBands.h"

#include "base/Messages.h"
#include "kit/app/Message.h"
#include "kit/storage/Entry.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

bool SameProgress(const ClusterProgress& a, const ClusterProgress& b)
{
    return a.tasks == b.tasks && a.pending == b.pending && a.running == b.running && a.finished == b.finished
        && a.failed == b.failed && a.frames == b.frames && a.framesDone == b.framesDone;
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
    if (launch.animation) {
        request.split = ClusterRequest::Split::Frames;
        request.firstFrame = launch.firstFrame;
        request.lastFrame = launch.lastFrame;
        request.tasks = launch.tasks;
        return request;
    }
    request.split = ClusterRequest::Split::Bands;
    // A still whose bands could not be joined is rendered whole, by one task.
    int32 bands = launch.tasks > 0 ? launch.tasks : DefaultBands(launch.height);
    if (!BandPlan::CanJoin(launch.type, request.povRayOptions))
        bands = 1;
    request.bands = BandPlan(launch.height, bands).Bands();
    if (request.bands.size() > 1) {
        for (const std::string& option : BandPlan::BandOptions(launch.type))
            request.povRayOptions.push_back(option);
    }
    return request;
}

ClusterRun::Result ClusterRun::Drive(const Launch& launch, const kit::Messenger& progress, const Waiter& waiter)
{
    ClusterJob job(RequestFor(launch));
    Result result;
    status_t sent = job.Submit();
    // A stop that came while sbatch ran is honoured as soon as there is a
    // job to end; one that finds the job already ended leaves it so.
    auto stop = [&job, &result]() {
        result.stopped = true;
        if (job.Cancel() != B_OK)
            std::fprintf(stderr, "Scenecaster: the cluster job %s was not ended: %s\n", job.JobId().c_str(),
                job.Outcome().message.c_str());
        return result;
    };
    if (sent != B_OK)
        return Ended(launch, job.Outcome(), {});

    ClusterProgress reported;
    bool first = true;
    for (;;) {
        job.Poll();
        if (job.Finished())
            break;
        ClusterProgress seen = job.Progress();
        if (first || !SameProgress(seen, reported))
            Report(progress, seen);
        first = false;
        reported = seen;
        // The wait ends at once on Stop!, so the job is cancelled without
        // waiting for the next look.
        Wake wake = waiter(ClusterJob::PollInterval);
        if (wake == Wake::Stopped)
            return stop();
        if (wake == Wake::Quitting) {
            result.stopped = true;
            return result;
        }
    }
    Report(progress, job.Progress());
    if (waiter(0) != Wake::TimeUp) {
        // Stopped at the very end: the frames stay, as they would here; the
        // bands of a still nobody wants any more go.
        for (const BandFile& band : job.Bands())
            BEntry(band.path.c_str()).Remove();
        result.stopped = true;
        return result;
    }
    return Ended(launch, job.Outcome(), job.Bands());
}

ClusterRun::Result ClusterRun::Ended(const Launch& launch, const ClusterOutcome& outcome,
    const std::vector<BandFile>& bands)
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
        return result;
    }
    if (!launch.animation) {
        // A still rendered by one task is the whole image already, also in
        // a type whose bands could not be joined.
        JoinResult joined;
        if (bands.size() == 1) {
            std::error_code error;
            std::filesystem::rename(bands.front().path, launch.imageFile, error);
            if (error) {
                joined.status = B_ERROR;
                joined.reason = error.message();
            }
        } else {
            joined = JoinBands(launch.type, bands, launch.imageFile);
        }
        for (const BandFile& band : bands)
            BEntry(band.path.c_str()).Remove();
        if (joined.status != B_OK) {
            result.status = joined.status;
            result.error = "The bands the cluster rendered could not be joined into " + launch.imageFile + ": "
                + joined.reason;
        }
    }
    return result;
}

void ClusterRun::Report(const kit::Messenger& progress, const ClusterProgress& seen)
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
    progress.Send(report);
}
