#pragma once

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

// One run of a Slurm command, started as a team with its arguments as they
// are (no shell) and waited for on the calling thread.
class SlurmCommand {
public:
    struct Result {
        // The command's exit status, or why it could not be started.
        status_t status = B_ERROR;
        bool started = false;
        std::string output;
        std::string errors;

        bool Succeeded() const { return started && status == 0; }
    };

    // argv[0] is the command's path.
    static Result Run(const std::vector<std::string>& argv);
};
