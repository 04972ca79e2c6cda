#pragma once

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

// Reads what squeue and scontrol say about the tasks of one array job.
namespace SlurmReport {

// squeue's format for one record a line: the array task ids ("3" for a task
// of its own, "15-19" for tasks not yet split off the array's record), the
// state ("PENDING", "RUNNING", "COMPLETING"...) and the reason it waits.
inline constexpr const char* QueueFormat = "%K|%T|%r";

struct QueueRecord {
    std::vector<int32> tasks;
    std::string state;
    std::string reason;
};

// The records of squeue -h -o QueueFormat; lines it cannot read are left out.
std::vector<QueueRecord> ParseQueue(const std::string& text);

// Task ids as Slurm writes them: "3", "0-3", "[15-19]", "1,4-6", "0-15:5",
// "0-7%2" (at most 2 at a time).
std::vector<int32> ParseTaskIds(const std::string& text);

// One record of scontrol -o show job <array job>.
struct TaskRecord {
    std::vector<int32> tasks;
    std::string state;     // JobState
    std::string reason;    // Reason
    std::string exitCode;  // ExitCode, "status:signal"

    // Slurm's own words for how the task stands.
    std::string Words() const;
};

std::vector<TaskRecord> ParseJobRecords(const std::string& text);

// Whether a command's complaint says that Slurm does not know the job (it
// never was, or it ended so long ago that Slurm has forgotten it).
bool UnknownJob(const std::string& errors);

}
