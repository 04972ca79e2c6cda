/*
 * Starts an editor or the desktop's opener from a thread of its own and turns a failure into a
 * message. Start and StartViewing build a watcher that Launch hands over to ThreadMain, and Watch
 * then does the blocking work there: it settles the command, loads the team and waits for its end.
 * Report is reached only when something failed, so an opening that went well is silent.
 */
#include "app/EditorWatcher.h"

#include "app/EditorCommand.h"
#include "base/TeamOutput.h"
#include "base/Locations.h"
#include "base/Messages.h"
#include "base/Trimmed.h"
#include "kit/app/Message.h"
#include "kit/support/Errors.h"
#include "ui/FixedText.h"

#include <memory>
#include <vector>

namespace {

// Of what the opener says, its last lines: the reason is at the end.
constexpr size_t ErrorRoom = 1024;
// What is kept of it while it runs, for the last lines to come from.
constexpr size_t ErrorKept = 16 * 1024;

}

EditorWatcher::EditorWatcher(const std::string& file, int32 line, bool viewing, const BMessenger& reportTo)
    : m_file(file)
    , m_line(line)
    , m_viewing(viewing)
    , m_reportTo(reportTo)
{
}

thread_id EditorWatcher::Start(const std::string& file, int32 line, const BMessenger& reportTo)
{
    return Launch(std::unique_ptr<EditorWatcher>(new EditorWatcher(file, line, false, reportTo)));
}

thread_id EditorWatcher::StartViewing(const std::string& file, const BMessenger& reportTo)
{
    return Launch(std::unique_ptr<EditorWatcher>(new EditorWatcher(file, 0, true, reportTo)));
}

thread_id EditorWatcher::Launch(std::unique_ptr<EditorWatcher> watcher)
{
    thread_id thread = spawn_thread(ThreadMain, "editor watcher", B_NORMAL_PRIORITY, watcher.get());
    if (thread < 0)
        return thread;
    // The new thread waits until it is resumed, so ownership passes to ThreadMain before it can
    // run. Had spawn_thread failed, watcher would have freed the object on return.
    watcher.release();
    resume_thread(thread);
    return thread;
}

status_t EditorWatcher::ThreadMain(void* data)
{
    // Freed also when the thread is killed while it waits.
    std::unique_ptr<EditorWatcher> watcher(static_cast<EditorWatcher*>(data));
    watcher->Watch();
    return B_OK;
}

void EditorWatcher::Watch()
{
    std::vector<std::string> command
        = m_viewing ? std::vector<std::string> { Locations::FileOpener(), m_file } : EditorCommand(m_file, m_line);
    // These pointers lead into the strings of command, which must stay unchanged until load_image
    // has used them. The closing null is not part of the argument count.
    std::vector<const char*> argv;
    for (const std::string& argument : command)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    std::shared_ptr<TeamOutput> errors = TeamOutput::Make(ErrorKept);
    team_launch launch;
    launch.standard_error_listener = errors->Listener();
    thread_id team = load_image(static_cast<int32>(command.size()), argv.data(), environ, launch);
    if (team < 0) {
        Report(command.front() + " could not be started: " + status_text(team));
        return;
    }
    status_t status = B_OK;
    status_t waited = wait_for_thread(team, &status);
    // The status means something only when the wait itself succeeded, so the two failures are told
    // apart.
    if (waited != B_OK) {
        Report(command.front() + " could not be waited for: " + status_text(waited));
        return;
    }
    if (status == 0)
        return;
    // With status 4 and no output the reason closes with "ended with status 4."; otherwise the
    // trimmed last lines follow after a colon and a blank line.
    std::string said = Trimmed(LastLines(errors->Text(), ErrorRoom));
    std::string ended = command.front() + " ended with status " + std::to_string(status);
    Report(said.empty() ? ended + "." : ended + ":\n\n" + said);
}

void EditorWatcher::Report(const std::string& reason) const
{
    BMessage failed(m_viewing ? uint32(ZV_VIEW_FAILED) : uint32(ZV_EDIT_FAILED));
    failed.AddString(ZV_FIELD_FILE_NAME, m_file.c_str());
    failed.AddString(ZV_FIELD_REASON, reason.c_str());
    m_reportTo.SendMessage(&failed);
}
