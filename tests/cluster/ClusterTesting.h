#pragma once

#include "cluster/ClusterJob.h"
#include "cluster/ClusterRequest.h"
#include "cluster/SlurmEngine.h"
#include "render/Scenecaster.h"

#include <memory>

#include <string>
#include <vector>

namespace cluster_testing {

// The runner as the application sets it up: the cluster's engine handed to
// it, its choices within the test's reach.
class RunnerWithSlurm : public Scenecaster {
public:
    RunnerWithSlurm() { SetEngine(RenderOn::SlurmCluster, slurm); }

    std::shared_ptr<SlurmEngine> slurm = std::make_shared<SlurmEngine>();
};

// The gathering step's program this build made (scenecaster-gather).
std::string Gatherer();

// A sphere that moves with the clock; frames from slowFrom to slowTo take
// seconds (a soft area light over many reflecting spheres, which renders
// the same every time), failingFrame stops POV-Ray.
std::string AnimationScene(int failingFrame = 0, int slowFrom = 0, int slowTo = -1);

// POV-Ray's options as the runner builds them for a render on this
// computer, for a scene at the given size, with an animation's frames when
// lastFrame is above 0.
std::vector<std::string> RunnerOptions(const std::string& scene, int width, int height, int firstFrame = 0,
    int lastFrame = 0);

// Renders as the runner does on this computer: POV-Ray started as a team in
// the scene's folder, with +O<output>/ added so the images can be compared;
// POV-Ray's exit status.
status_t RenderHere(const std::vector<std::string>& options, const std::string& sceneFolder,
    const std::string& outputFolder);

// The number of pixels that differ between two images (ImageMagick's
// compare -metric AE); -1 when they cannot be compared. region crops both
// ("80x32+0+32").
long DifferingPixels(const std::string& first, const std::string& second, const std::string& region = "");

// Drives the job as the runner's summoner does, looking once a second
// until it has finished; every progress seen is kept.
void Drive(ClusterJob& job, std::vector<ClusterProgress>* seen = nullptr);

// What Slurm's squeue shows of a job now ("" when nothing).
std::string Queue(const std::string& jobId);

// Runs a Slurm command (found on PATH) and gives its standard output.
std::string Slurm(const std::vector<std::string>& argv, status_t* status = nullptr);

// The names in a folder that start with prefix (a job's hidden folder,
// fatal-error files, stray files a payload would have made).
std::vector<std::string> Entries(const std::string& folder, const std::string& prefix);

// POV-Ray processes whose command line mentions text, or which run in the
// folder text names or in one below it.
std::vector<int> PovRaysWith(const std::string& text);

}
