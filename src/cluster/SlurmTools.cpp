/*
 * Looks up four executables once, when the object is made, and keeps their paths; an empty path
 * means the command was not found, and the missing-command texts rest on that. The methods that
 * run a command do not check for it: they put the stored path first in an argument list and pass
 * on what SlurmCommand::Run gives, so a caller asks Found() before them. SchedulesMemory and
 * SubmittedId go further and read an answer's text.
 */
#include "cluster/SlurmTools.h"

#include "base/Trimmed.h"

#include "base/Locations.h"

#include <algorithm>
#include <cctype>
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
    return SlurmTools(std::getenv("PATH"));
}

// Names the first one missing in this order, so with squeue and scancel both absent it gives
// "squeue".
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

SlurmTools::Result SlurmTools::Submit(const std::vector<std::string>& options, const std::string& script,
    const Limit& limit) const
{
    std::vector<std::string> argv = { m_sbatch, "--parsable" };
    // The options must come before the script: sbatch hands whatever follows the script's path to
    // the script as its arguments.
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(script);
    return SlurmCommand::Run(argv, limit);
}

SlurmTools::Result SlurmTools::Queue(const std::string& jobIds, const char* format, const Limit& limit) const
{
    return SlurmCommand::Run({ m_squeue, "-h", "-j", jobIds, "-o", format }, limit);
}

SlurmTools::Result SlurmTools::ShowJob(const std::string& jobId, const Limit& limit) const
{
    return SlurmCommand::Run({ m_scontrol, "-o", "show", "job", jobId }, limit);
}

SlurmTools::Result SlurmTools::Cancel(const std::string& jobId, const Limit& limit) const
{
    return SlurmCommand::Run({ m_scancel, jobId }, limit);
}

std::optional<bool> SlurmTools::SchedulesMemory(const Limit& limit) const
{
    Result shown = SlurmCommand::Run({ m_scontrol, "show", "config" }, limit);
    // A failed command gives no value, while a configuration without the key gives false; callers
    // can tell the two apart.
    if (!shown.Succeeded())
        return std::nullopt;
    const std::string key = "SelectTypeParameters";
    size_t at = shown.output.find(key);
    if (at == std::string::npos)
        return false;
    // Only the key's own line is searched, so MEMORY elsewhere in the configuration does not
    // count. In upper case, "CR_Core_Memory" matches too.
    size_t end = shown.output.find('\n', at);
    std::string line = shown.output.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::toupper(c); });
    return line.find("MEMORY") != std::string::npos;
}

std::string SlurmTools::SubmittedId(const std::string& answer)
{
    std::string id = Trimmed(answer);
    // With several clusters sbatch answers "<id>;<cluster>".
    id = id.substr(0, id.find(';'));
    // The test for empty is needed because all_of is true of an empty range.
    bool digits = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits ? id : std::string();
}
