#pragma once

#include "base/RenderOn.h"
#include "kit/support/SupportDefs.h"

#include <string>

class BNode;

// Where the user chose to render, kept between runs: on this computer or
// on a Slurm cluster, with the job's partition and tasks. Each is an
// attribute of the settings file of its own, after the More panel's; a
// value that is missing or damaged gives its default, which is also what a
// file written before the choice existed gives.
struct RenderOnChoices {
    RenderOn where = RenderOn::ThisComputer;  // "renderon", LONG: 0 this computer, 1 a Slurm cluster
    std::string partition;                    // "partition", CSTR: empty for the cluster's default
    int32 tasks = 0;  // "clustertasks", LONG: 0 for one per four frames, else 1 to MostClusterTasks

    // The longest partition name kept; a longer value is damaged.
    static constexpr size_t PartitionCapacity = 256;

    void Read(BNode& file);
    void Write(BNode& file) const;
};
