/*
 * Launches a command line as a team, and ends a team known only by its main thread.
 */
#include "render/PovRayTeam.h"

thread_id LoadPovRay(const std::vector<std::string>& arguments, const std::string& folder, output_listener errors)
{
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // The null ends argv but is not in the count given to load_image.
    argv.push_back(nullptr);
    team_launch settings;
    if (!folder.empty())
        settings.working_directory = folder.c_str();
    settings.standard_error_listener = std::move(errors);
    return load_image(static_cast<int32>(arguments.size()), argv.data(), environ, settings);
}

void KillTeamOf(thread_id thread)
{
    // A thread already gone yields no info, and nothing is killed.
    thread_info info;
    if (get_thread_info(thread, &info) == B_OK)
        kill_team(info.team);
}
