#pragma once

#include "image/OutputFormat.h"
#include "image/RowBand.h"

#include "kit/support/SupportDefs.h"

#include <optional>
#include <string>
#include <vector>

// What a render on a Slurm cluster is asked to do: the render as it would
// run on this computer, and how to split it into the tasks of one array job.
struct ClusterRequest {
    enum class Split {
        Frames,  // an animation: each task renders a run of its frames
        Bands,   // a still: each task renders one band of rows
    };

    // POV-Ray's options as a render on this computer gets them, without the
    // program itself (argv entry 0). The job's own options follow these and
    // win over them: each task's output folder (+O), fatal-error file (+GF),
    // frames or rows, and no display or pause (-D -P), since nobody sits at
    // a node to look at POV-Ray's window.
    std::vector<std::string> povRayOptions;
    // The program each task runs. A bare name is looked up on the node's
    // PATH, which sbatch hands on from this program's environment, so a
    // cluster that keeps POV-Ray somewhere else than this computer still
    // finds it; a path is used as it stands.
    std::string povRay = "povray";
    // Where the tasks run, as a render on this computer does: scene-relative
    // includes are found from there. It must be reachable from the nodes.
    std::string sceneFolder;
    // Where a render on this computer puts its images. It must be reachable
    // from the nodes too: the tasks render into a hidden folder inside it.
    std::string outputFolder;
    // The name the options give the image, which each task's +O gives it in
    // its folder, so the frames land under the names POV-Ray gives them
    // here ("named.png" makes "named01.png"...); empty: after the scene.
    std::string outputName;

    Split split = Split::Frames;
    // The animation's frames the job renders, each task a run of them
    // (+SF, +EF), of its whole range (+KFI, +KFF), which the frames' names
    // and clock follow; without a range of its own, the frames rendered.
    int32 firstFrame = 1;
    int32 lastFrame = 1;
    std::optional<int32> initialFrame;
    std::optional<int32> finalFrame;
    // The number of tasks for an animation; 0 for the usual share.
    int32 tasks = 0;
    // The bands of a still, one task each: together every row of the image,
    // each band's file joined for the rows it holds.
    std::vector<RowBand> bands;
    // The rows the bands render, when the options render only some (+SR,
    // +ER): each band of several renders its part of them, the rows outside
    // staying black as POV-Ray leaves them. A single band renders as the
    // options say.
    std::optional<RowBand> rendered;

    // The partition to submit to; empty for the cluster's default.
    std::string partition;

    // The image's size, for the memory each task asks for and the rows of
    // the still; whether it is anti-aliased.
    int32 width = 0;
    int32 height = 0;
    bool antiAliased = false;
    // POV-Ray's render threads in each task, and the CPUs it asks Slurm for
    // (--cpus-per-task); 0 for as many as Slurm gives the task.
    int32 threads = 0;
    // The scene, as what is said about the job names it.
    std::string scene;
    // The still's image, or the animation's last frame, and the still's
    // type, which the gatherer joins the bands into.
    std::string imageFile;
    OutputFormat type = OutputFormat::Png;
    // The gatherer the job's last step runs on a node: moves the frames,
    // joins the bands and removes the job's folder (scenecaster-gather,
    // beside the program). Empty: the program gathers itself at the end.
    std::string gatherer;
    // Where the program keeps its notes of the jobs it sent, for its next
    // start (JobRecord); empty: none is kept.
    std::string recordFolder;
};
