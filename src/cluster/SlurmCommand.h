#pragma once

#include "kit/support/SupportDefs.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// One run of a Slurm command, started as a team with its arguments as they
// are (no shell) and waited for on the calling thread, never longer than its
// limit: a controller that does not answer keeps Slurm's commands retrying
// for many seconds each, and nothing the program does may wait on that.
class SlurmCommand {
public:
    using Clock = std::chrono::steady_clock;

    // When a run gives up: at its deadline, or at once when stopped says so
    // (looked at every few milliseconds while the command runs).
    struct Limit {
        Clock::time_point deadline;
        std::function<bool()> stopped;

        // From now, for the given time.
        static Limit For(Clock::duration time, std::function<bool()> stopped = {});
    };

    struct Result {
        // The command's exit status, or why it could not be started.
        status_t status = B_ERROR;
        bool started = false;
        // Ended by the program: its deadline passed, or it was stopped.
        bool timedOut = false;
        bool stopped = false;
        std::string output;
        std::string errors;

        bool Succeeded() const { return started && status == 0 && !timedOut && !stopped; }
    };

    // argv[0] is the command's path. A command that outlives its limit is
    // ended, and its errors say so after whatever it said.
    static Result Run(const std::vector<std::string>& argv, const Limit& limit);
    static Result Run(const std::vector<std::string>& argv);

    // How long a command may take when the caller names no limit: longer
    // than Slurm's own retries against a controller that is not there (9 s
    // on Debian's Slurm 22.05), so that its own words come back.
    static constexpr std::chrono::seconds DefaultLimit { 20 };
};
