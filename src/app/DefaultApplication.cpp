/*
 * Runs the desktop's MIME database tool as a team, waits for it to end and takes the first line it
 * printed as the answer. A failed start, a failed wait or a nonzero status gives an empty string.
 */
#include "app/DefaultApplication.h"

#include "base/TeamOutput.h"
#include "base/Locations.h"
#include "kit/kernel/OS.h"

namespace {

// An id is one short line.
constexpr size_t AnswerRoom = 4096;

}

std::string DefaultApplicationFor(const char* mimeType)
{
    std::string tool = Locations::MimeDatabaseTool();
    const char* argv[] = { tool.c_str(), "query", "default", mimeType, nullptr };
    std::shared_ptr<TeamOutput> answer = TeamOutput::Make(AnswerRoom);
    team_launch launch;
    launch.standard_output_listener = answer->Listener();
    thread_id team = load_image(4, argv, environ, launch);
    if (team < 0)
        return {};
    status_t status = -1;
    if (wait_for_thread(team, &status) != B_OK || status != 0)
        return {};
    std::string text = answer->Text();
    // Without a newline find gives npos, and substr then takes the whole text.
    std::string id = text.substr(0, text.find('\n'));
    while (!id.empty() && (id.back() == ' ' || id.back() == '\t' || id.back() == '\r'))
        id.pop_back();
    return id;
}
