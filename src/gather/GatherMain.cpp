// scenecaster-gather <job folder> <array job id>: the last step of a
// Scenecaster render on a Slurm cluster, which Slurm runs on a node once
// every task of the render's array job has ended. It lands the images
// where a render on the user's computer puts them and removes the job's
// folder, or leaves in it the outcome of a job that failed, for Scenecaster
// to tell.
#include "cluster/JobFolder.h"
#include "cluster/JobGatherer.h"
#include "cluster/SlurmTools.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 3 || argv[1][0] != '/'
        || std::strncmp(std::filesystem::path(argv[1]).filename().c_str(), JobFolder::LeafPrefix,
               std::strlen(JobFolder::LeafPrefix))
            != 0) {
        std::fprintf(stderr, "usage: scenecaster-gather <job folder> <job id>\n"
                             "(a folder called %s..., by its full path)\n",
            JobFolder::LeafPrefix);
        return 2;
    }
    // Nothing stops the step itself, so it always gathers.
    ClusterOutcome outcome = *JobGatherer(JobFolder::At(argv[1]), argv[2], SlurmTools::FromPath()).Run();
    if (outcome.status != B_OK && outcome.status != B_INTERRUPTED)
        std::fprintf(stderr, "scenecaster-gather: %s\n", outcome.message.c_str());
    // The step itself did its work; how the render went is the outcome's.
    return 0;
}
