#pragma once

#include "render/ClusterJob.h"
#include "render/ClusterRequest.h"
#include "render/ClusterStatus.h"
#include "image/OutputFormat.h"

#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One render of the runner's on a Slurm cluster, driven from its summoner:
// the launch a render on this computer would make, sent as an array job,
// followed at most once a second and its progress reported, until its
// gathering step has landed the images this computer would have written.
class ClusterRun {
public:
    // What the runner hands over: the render as it would run here.
    struct Launch {
        // POV-Ray's command line, the program first.
        std::vector<std::string> arguments;
        std::string folder;       // where POV-Ray runs: the scene's folder
        std::string writeFolder;  // where the image goes
        std::string imageFile;    // the still, or the animation's last frame
        // The image's name as the options give it ("named.png"), empty when
        // it is named after the scene (ClusterRequest::outputName).
        std::string outputName;
        OutputFormat type = OutputFormat::Png;
        bool animation = false;
        // The frames rendered, of the animation's whole range (+KFI, +KFF;
        // unset: the frames rendered are the range).
        int32 firstFrame = 0;
        int32 lastFrame = 0;
        std::optional<int32> initialFrame;
        std::optional<int32> finalFrame;
        int32 width = 0;
        int32 height = 0;
        // The rows of a still that are rendered (+SR, +ER); none: all.
        std::optional<RowBand> rows;
        bool antiAliased = false;
        int32 threads = 0;  // 0: as many as Slurm gives each task
        int32 tasks = 0;  // 0 for the usual share
        // A still that bands would not render as a whole render does (its
        // scene samples at random): one task renders it.
        bool whole = false;
        std::string partition;
        std::string scene;
        // The gathering step's program, and the folder of the job records
        // (ClusterRequest).
        std::string gatherer;
        std::string recordFolder;
    };

    // How the run ended, for the runner to publish.
    struct Result {
        status_t status = B_OK;
        std::string error;  // the alert's text; empty on success
        bool errorIsPovRays = false;
        // The task whose POV-Ray failed, which the error starts with and a
        // colon: "Task 2 (frames 5 to 6)".
        std::string task;
        bool stopped = false;  // stopped or quitting: not to be reported
        // What the user must still be told of a stopped run: Slurm did not
        // confirm the cancel (the job's id, and the command that ends it).
        std::string notice;
    };

    // What the summoner's wait saw: the time went by, the user pressed
    // Stop!, or the program quits (which leaves the job running, as it
    // leaves a render on this computer running).
    enum class Wake { TimeUp, Stopped, Quitting };
    using Waiter = std::function<Wake(bigtime_t timeout)>;

    // The job a launch makes: an animation's frames in runs, a still's rows
    // in bands of whole blocks (one band when its type cannot be joined).
    static ClusterRequest RequestFor(const Launch& launch);
    // The bands of a still when the user left the tasks at 0: one for every
    // four blocks of rows, as an animation has one task for every four
    // frames.
    static int32 DefaultBands(int32 height);

    // Sends the job and follows it to its end; waiter is asked to wait
    // between looks and says when to stop. Progress goes to progress as
    // ZV_RENDER_PROGRESS with the tasks' fields.
    // interruptions end a Slurm command under way on Stop! and on quitting,
    // instead of after the command's own time.
    static Result Drive(const Launch& launch, const kit::Messenger& progress, const Waiter& waiter,
        const ClusterJob::Interruptions& interruptions);

    // ZV_RENDER_PROGRESS of a job's progress: the tasks' fields, and the
    // status line's words.
    static void Report(const kit::Messenger& progress, const ClusterProgress& seen, const std::string& jobId);

private:
    static Result Ended(const ClusterOutcome& outcome);
};
