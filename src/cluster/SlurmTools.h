#pragma once

#include "cluster/SlurmCommand.h"

#include <optional>
#include <string>
#include <vector>

// Slurm's client commands on this computer: sbatch submits the job, squeue
// and scontrol follow it, scancel ends it. They are found on PATH, as a
// user would find them at a terminal (a cluster's login node has them
// there, often through its module system), and started by their absolute
// paths. Every command the program gives Slurm is made here, each run
// within the limit its caller gives.
class SlurmTools {
public:
    // The commands in the folders of search (PATH syntax).
    explicit SlurmTools(const char* search);
    // The commands on this process's PATH.
    static SlurmTools FromPath();

    // Whether every command was found, so a job can be sent.
    bool Found() const { return MissingCommand().empty(); }
    // What to tell the user when a command is missing; empty when none is.
    std::string MissingText() const;

    const std::string& Sbatch() const { return m_sbatch; }
    const std::string& Squeue() const { return m_squeue; }
    const std::string& Scontrol() const { return m_scontrol; }
    const std::string& Scancel() const { return m_scancel; }

    using Limit = SlurmCommand::Limit;
    using Result = SlurmCommand::Result;

    // sbatch --parsable with the options, then the script's path.
    Result Submit(const std::vector<std::string>& options, const std::string& script, const Limit& limit) const;
    // squeue -h -j <ids, comma-separated> -o <format>.
    Result Queue(const std::string& jobIds, const char* format, const Limit& limit) const;
    // scontrol -o show job <id>: one record a line, each array task of its own.
    Result ShowJob(const std::string& jobId, const Limit& limit) const;
    // scancel <id>.
    Result Cancel(const std::string& jobId, const Limit& limit) const;
    // Whether the cluster gives out memory as it gives out CPUs, so that a
    // job that asks for none gets a whole node's (SelectTypeParameters names
    // MEMORY); nothing when Slurm did not say.
    std::optional<bool> SchedulesMemory(const Limit& limit) const;

    // The job id in sbatch --parsable's answer ("<id>" or "<id>;<cluster>"),
    // or empty when it holds none.
    static std::string SubmittedId(const std::string& answer);

private:
    std::string MissingCommand() const;

    std::string m_sbatch;
    std::string m_squeue;
    std::string m_scontrol;
    std::string m_scancel;
};
