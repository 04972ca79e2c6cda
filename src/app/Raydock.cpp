#include "app/Raydock.h"

#include "app/EditorWatcher.h"
#include "base/Messages.h"
#include "cluster/SlurmEngine.h"
#include "kit/app/Message.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "kit/support/Errors.h"
#include "render/Scenecaster.h"
#include "settings/RDPrefs.h"
#include "ui/FixedText.h"
#include "ui/Notice.h"
#include "ui/RDAboutWin.h"
#include "ui/RDWin.h"
#include "ui/SceneRefusal.h"

#include <cstdio>
#include <string>
#include <vector>

Raydock::Raydock()
    : BApplication("application/x-vnd.ZV-Raydock")
{
    // The main window takes its frame and menus from the settings while it
    // is built, so they are read first.
    prefs = new RDPrefs;
    prefs->Read();
    // The runner reports to the application until the main window exists
    // and becomes its target. It renders on this computer by itself, and on
    // a cluster with the engine handed to it here.
    runner = new Scenecaster;
    slurm = std::make_shared<SlurmEngine>();
    runner->SetEngine(RenderOn::SlurmCluster, slurm);
    mainWindow = new RDWin;
    mainWindow->Show();
    m_mainWindowMessenger = BMessenger(mainWindow);
    // From here on the end of a render goes straight to the window.
    runner->SetTarget(mainWindow, nullptr);
    // Cluster jobs an earlier run left are told to the window.
    runner->LookAtEarlierJobs();
    // A render kept running when the program last quit left its fatal-error
    // file where it wrote: beside one of the recent scenes, or in the output
    // folder.
    std::vector<std::string> folders;
    for (int32 index = 0; const char* scene = prefs->GetPovFile(index); ++index) {
        BPath folder(scene, nullptr, false);
        if (folder.GetParent(&folder) == B_OK)
            folders.push_back(folder.Path());
    }
    if (!prefs->more.outputFolder.empty())
        folders.push_back(prefs->more.outputFolder);
    runner->SweepLeftovers(std::move(folders));
}

Raydock::~Raydock()
{
    // By now the main window has put its last frame into the store.
    prefs->Write();
    delete prefs;
    // A render still running goes on by itself; the runner only makes sure
    // its summoner is gone before it is.
    delete runner;
    // So do the editors: only their watchers end, and with them any report
    // of a failure that would come too late to be shown.
    std::vector<thread_id> watchers;
    {
        std::lock_guard guard(m_editorsLock);
        watchers.swap(m_editorWatchers);
    }
    for (thread_id watcher : watchers) {
        kill_thread(watcher);
        wait_for_thread(watcher, nullptr);
    }
}

void Raydock::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case ZV_START_RENDER:
        std::printf("[Raydock::MessageReceived] ZV_START_RENDER\n");
        if (runner->Start() != 0) {
            std::fprintf(stderr, "[Raydock::MessageReceived] ZV_START_RENDER error\n");
            // The window turned its button to "Stop!" for a render that
            // will never end; it turns it back and tells the user.
            m_mainWindowMessenger.SendMessage(ZV_RENDER_REFUSED);
        }
        break;
    case ZV_STOP_RENDER:
        std::printf("[Raydock::MessageReceived] ZV_STOP_RENDER\n");
        runner->Stop();
        break;
    case ZV_EDIT_FAILED:
    case ZV_VIEW_FAILED:
        ShowEditFailure(message);
        break;
    default:
        BApplication::MessageReceived(message);
        break;
    }
}

void Raydock::RefsReceived(BMessage* message)
{
    m_mainWindowMessenger.SendMessage(message);
}

void Raydock::ArgvReceived(int32 argc, char** argv)
{
    // The user is told of each, rather than seeing the window come up
    // without the scene asked for. What starts with a dash is an option,
    // not a name; the program has none, and passes them over.
    for (int32 index = 1; index < argc; ++index) {
        if (argv[index][0] == '-')
            continue;
        std::string why = WhyNoScene(BEntry(argv[index], true), argv[index]);
        if (!why.empty())
            ShowNotice(why);
    }
}

void Raydock::AboutRequested()
{
    if (!aboutWindow)
        aboutWindow = new RDAboutWin;
    // Over the main window; where it first opens when there is none, or
    // when it has closed (and freed itself) already. The frame is read
    // without the window's lock: the window may be waiting in an alert,
    // and the about request must not wait with it.
    BRect frame(50, 50, 350, 225);
    BWindow::FrameOf(m_mainWindowMessenger, &frame);
    aboutWindow->MoveTo(frame.left + 30, frame.top + 80);
    aboutWindow->Show();
}

void Raydock::EditFile()
{
    if (!runner->fileName)
        return;
    EditFile(runner->fileName->c_str(), 0);
}

void Raydock::EditFile(const char* path, int32 line)
{
    if (path == nullptr || path[0] == '\0')
        return;
    // Finding the editor asks the desktop's database, and the editor may
    // run for as long as the user edits: both are waited for on a thread of
    // their own, never the window's.
    WatchOpening(EditorWatcher::Start(path, line, BMessenger(this)), path, ZV_EDIT_FAILED);
}

void Raydock::ViewFile(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return;
    // The opener is waited for as an editor is, never on the window's
    // thread: it may ask the desktop, or be the viewer itself.
    WatchOpening(EditorWatcher::StartViewing(path, BMessenger(this)), path, ZV_VIEW_FAILED);
}

void Raydock::WatchOpening(thread_id watcher, const char* path, uint32 failure)
{
    if (watcher < 0) {
        BMessage failed(failure);
        failed.AddString(ZV_FIELD_FILE_NAME, path);
        failed.AddString(ZV_FIELD_REASON, (std::string("no thread to open it from: ") + status_text(watcher)).c_str());
        PostMessage(&failed);
        return;
    }
    std::lock_guard guard(m_editorsLock);
    m_editorWatchers.push_back(watcher);
}

void Raydock::ShowEditFailure(BMessage* message)
{
    const char* file = "";
    const char* reason = "";
    message->FindString(ZV_FIELD_FILE_NAME, &file);
    message->FindString(ZV_FIELD_REASON, &reason);
    char text[2048];
    FormatInto(text, sizeof text,
        message->what == ZV_VIEW_FAILED ? "%s could not be opened.\n\n%s" : "%s could not be opened for editing.\n\n%s",
        file, reason);
    // The application's thread goes on while the alert is up.
    (new BAlert("", text, "Ok", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT))->Go(nullptr);
}

void Raydock::SetFile(BPath* path)
{
    runner->SetFilename(path->Path());
}

void Raydock::SetFile(const char* name)
{
    runner->SetFilename(name);
}

void Raydock::SetRenderSize(int32 width, int32 height)
{
    runner->SetWidth(width);
    runner->SetHeight(height);
}
