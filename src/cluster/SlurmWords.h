#pragma once

#include "cluster/ClusterStatus.h"

#include <string>

// What Slurm says of a job, in the user's words. Slurm tells why a job waits
// by a code of its own ("Resources", "PartitionConfig", "BeginTime"...);
// these say what it means, short enough for the panel's status line (a few
// words, under 110 pixels at the default width), and, for what the job
// cannot get over by itself, in a sentence for an alert.
namespace SlurmWords {

// The status line for a job's progress: why it waits, that Slurm does not
// answer or that a node failed, else how far it has got ("Frames 3/16",
// "Bands 1 of 4").
std::string Status(const ClusterProgress& progress);

// A sentence for what stops the job for good, or until someone does
// something (a partition with no nodes, a partition that is down, a job
// held, an account Slurm refuses); empty when the job goes on by itself.
std::string Trouble(const ClusterProgress& progress, const std::string& jobId);

// Slurm's reason why a task waits, as the end of a sentence: "there are no
// free nodes for it yet". Any reason it does not know is given as Slurm's.
std::string Reason(const std::string& reason);

}
