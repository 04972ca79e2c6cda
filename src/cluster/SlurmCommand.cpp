/*
 * Runs one command to its end or its limit and gathers what it wrote. Run starts the team, looks
 * at it in a loop with growing pauses, kills it if the limit is reached, and in either case waits
 * for it before reading its status and output. Each run has its own Result and listeners, so runs
 * share no state here.
 */
#include "cluster/SlurmCommand.h"

#include "base/TeamOutput.h"
#include "kit/kernel/OS.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

bool Ended(thread_id team)
{
    thread_info info;
    return get_thread_info(team, &info) != B_OK;
}

std::string Leaf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}

// The deadline is fixed when this is called, so several runs given the same Limit share one span
// of time.
SlurmCommand::Limit SlurmCommand::Limit::For(Clock::duration time, std::function<bool()> stopped)
{
    return { Clock::now() + time, std::move(stopped) };
}

SlurmCommand::Result SlurmCommand::Run(const std::vector<std::string>& argv)
{
    return Run(argv, Limit::For(DefaultLimit));
}

SlurmCommand::Result SlurmCommand::Run(const std::vector<std::string>& argv, const Limit& limit)
{
    Result result;
    if (argv.empty())
        return result;
    std::vector<const char*> entries;
    // The entries point into argv's own strings, which must stay unchanged until load_image has
    // returned; the closing null is not counted in the number passed.
    for (const std::string& argument : argv)
        entries.push_back(argument.c_str());
    entries.push_back(nullptr);

    std::shared_ptr<TeamOutput> output = TeamOutput::Make();
    std::shared_ptr<TeamOutput> errors = TeamOutput::Make();
    team_launch launch;
    launch.standard_output_listener = output->Listener();
    launch.standard_error_listener = errors->Listener();
    thread_id team = load_image(static_cast<int32>(argv.size()), entries.data(), environ, launch);
    if (team < 0) {
        result.status = team;
        result.errors = argv[0] + ": " + status_text(team);
        return result;
    }
    result.started = true;
    // A loaded team is suspended until its main thread is resumed.
    resume_thread(team);
    // Most commands answer within milliseconds; the looks start often and
    // grow rarer, so a slow one costs little.
    bigtime_t pause = 2000;
    while (!Ended(team)) {
        // Stopping is asked before the deadline, so a run that meets both is reported as stopped,
        // not as timed out.
        if (limit.stopped && limit.stopped()) {
            result.stopped = true;
            break;
        }
        if (Clock::now() >= limit.deadline) {
            result.timedOut = true;
            break;
        }
        snooze(pause);
        // In microseconds: 2000, 4000, 8000, 16000, 32000, then 50000 for good, so a stop or a
        // deadline is noticed about 50 ms late at worst.
        pause = std::min<bigtime_t>(pause * 2, 50000);
    }
    // Killing a team's main thread ends every process of the team.
    if (result.stopped || result.timedOut)
        kill_thread(team);
    status_t exit = B_ERROR;
    // A killed team is waited for too. If the wait itself fails, its error becomes the status.
    if (status_t waited = wait_for_thread(team, &exit); waited != B_OK)
        exit = waited;
    result.status = exit;
    result.output = output->Text();
    result.errors = errors->Text();
    if (result.timedOut) {
        if (!result.errors.empty() && result.errors.back() != '\n')
            result.errors += '\n';
        result.errors += Leaf(argv[0]) + " gave no answer in time and was ended.";
    }
    return result;
}
