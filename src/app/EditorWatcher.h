#pragma once

#include "kit/app/Messenger.h"
#include "kit/kernel/OS.h"
#include "kit/support/SupportDefs.h"

#include <memory>
#include <string>

// Opens a file for editing from a thread of its own, "editor watcher": it
// finds the command (EditorCommand), starts it as a team, and waits for it
// to end. When the command cannot be started, or ends with an error, the
// watcher sends ZV_EDIT_FAILED with the file and the reason to reportTo,
// which may have gone by then. A file opened for viewing (an image) goes
// to the desktop's opener, the file its one argument, and a failure is
// reported as ZV_VIEW_FAILED.
//
// An editor started directly may run as long as the user edits; its
// watcher waits as long. Killing the watcher (kill_thread) leaves the
// editor running and reports nothing.
class EditorWatcher {
public:
    // The watcher's thread, running, or a negative error when there is none.
    static thread_id Start(const std::string& file, int32 line, const BMessenger& reportTo);
    static thread_id StartViewing(const std::string& file, const BMessenger& reportTo);

private:
    EditorWatcher(const std::string& file, int32 line, bool viewing, const BMessenger& reportTo);
    static thread_id Launch(std::unique_ptr<EditorWatcher> watcher);
    static status_t ThreadMain(void* data);
    void Watch();
    void Report(const std::string& reason) const;

    std::string m_file;
    int32 m_line;
    bool m_viewing;
    BMessenger m_reportTo;
};
