#pragma once

#include <string>

// Slurm's client commands on this computer: sbatch submits the job, squeue
// and scontrol follow it, scancel ends it. They are found on PATH, as a
// user would find them at a terminal (a cluster's login node has them
// there, often through its module system), and started by their absolute
// paths.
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

private:
    std::string MissingCommand() const;

    std::string m_sbatch;
    std::string m_squeue;
    std::string m_scontrol;
    std::string m_scancel;
};
