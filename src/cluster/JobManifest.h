#pragma once

#include "cluster/ClusterRequest.h"
#include "image/OutputFormat.h"

#include <optional>
#include <string>

// What a job's gatherer needs to know of the job, written into the job's
// folder ("job") before the job is sent: how it was split, where its images
// go, and the still's image and type for joining its bands. The gatherer
// runs on a node, from this file alone, after the program that sent the
// job may have gone.
struct JobManifest {
    ClusterRequest::Split split = ClusterRequest::Split::Frames;
    int32 firstFrame = 1;
    int32 lastFrame = 1;
    int32 tasks = 0;
    std::vector<RowBand> bands;
    int32 height = 0;
    std::string outputFolder;
    // The still's image, or the animation's last frame; the scene it was
    // rendered from, for what is said about the job.
    std::string imageFile;
    std::string scene;
    OutputFormat type = OutputFormat::Png;

    static JobManifest Of(const ClusterRequest& request);
    // The request the job was made from, as far as its split goes, so that
    // a ClusterPlan of it has the job's own tasks.
    ClusterRequest Request() const;

    std::string Text() const;
    // Nothing when the text is no job description this program wrote.
    static std::optional<JobManifest> Parse(const std::string& text);

    static constexpr const char* Kind = "scenecaster-job 1";
};
