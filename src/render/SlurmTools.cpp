/*
 * Looks up the four Slurm commands once, when the object is made, and afterwards only answers from
 * the stored paths, where an empty path means the command was not found.
 */
#include "render/SlurmTools.h"

#include "base/Locations.h"

#include <cstdlib>

SlurmTools::SlurmTools(const char* search)
    : m_sbatch(Locations::FindExecutable("sbatch", search))
    , m_squeue(Locations::FindExecutable("squeue", search))
    , m_scontrol(Locations::FindExecutable("scontrol", search))
    , m_scancel(Locations::FindExecutable("scancel", search))
{
}

SlurmTools SlurmTools::FromPath()
{
    // getenv gives null when PATH is not set, and that null goes on to FindExecutable as it is.
    return SlurmTools(std::getenv("PATH"));
}

// Names the first missing command only, so a user who lacks several hears of the next one after
// installing this one.
std::string SlurmTools::MissingCommand() const
{
    if (m_sbatch.empty())
        return "sbatch";
    if (m_squeue.empty())
        return "squeue";
    if (m_scontrol.empty())
        return "scontrol";
    if (m_scancel.empty())
        return "scancel";
    return {};
}

std::string SlurmTools::MissingText() const
{
    std::string command = MissingCommand();
    if (command.empty())
        return {};
    return "Slurm's " + command + " is not installed on this computer (it is not on PATH), so renders cannot be "
        "sent to a cluster. Run Scenecaster where Slurm's commands are at hand, such as the cluster's login node, "
        "or install them (on Debian, the slurm-client package) with this computer set up as a submit host.";
}
