#include "render/SlurmCommand.h"

#include "kit/kernel/OS.h"

#include <memory>
#include <mutex>

namespace {

// What the command writes, filled on the kit's reader threads. It is shared
// with the listeners, which could outlive this call's frame if the calling
// thread were killed while it waits.
struct Heard {
    std::mutex mutex;
    std::string output;
    std::string errors;
};

}

SlurmCommand::Result SlurmCommand::Run(const std::vector<std::string>& argv)
{
    Result result;
    if (argv.empty())
        return result;
    std::vector<const char*> entries;
    for (const std::string& argument : argv)
        entries.push_back(argument.c_str());
    entries.push_back(nullptr);

    auto heard = std::make_shared<Heard>();
    team_launch launch;
    launch.standard_output_listener = [heard](const char* data, size_t length) {
        std::lock_guard guard(heard->mutex);
        heard->output.append(data, length);
    };
    launch.standard_error_listener = [heard](const char* data, size_t length) {
        std::lock_guard guard(heard->mutex);
        heard->errors.append(data, length);
    };
    thread_id team = load_image(static_cast<int32>(argv.size()), entries.data(), environ, launch);
    if (team < 0) {
        result.status = team;
        result.errors = argv[0] + ": " + status_text(team);
        return result;
    }
    result.started = true;
    status_t exit = B_ERROR;
    if (status_t waited = wait_for_thread(team, &exit); waited != B_OK)
        exit = waited;
    result.status = exit;
    std::lock_guard guard(heard->mutex);
    result.output = heard->output;
    result.errors = heard->errors;
    return result;
}
