#pragma once

#include "kit/app/Application.h"
#include "kit/app/Messenger.h"
#include "kit/kernel/OS.h"
#include "kit/support/SupportDefs.h"

#include <memory>
#include <mutex>
#include <vector>

class BMessage;
class BPath;
class BWindow;
class RDAboutWin;
class RDPrefs;
class RDWin;
class Scenecaster;
class SlurmEngine;

// The application object. It owns the settings store and the render
// runner, creates the main window, turns the render and stop requests that
// the main window forwards into calls on the runner, passes files opened
// with the application on to the main window, shows the about window when
// the platform asks for it, and serves the main window with the scene, the
// image size and the opening of files for editing, whose failures it shows.
// Other threads reach it through be_app.
class Raydock : public BApplication {
public:
    Raydock();
    ~Raydock() override;

    void MessageReceived(BMessage* message) override;
    void RefsReceived(BMessage* message) override;
    // The platform passes on here what it could not open as a file: each
    // name among them is a scene that is not there.
    void ArgvReceived(int32 argc, char** argv) override;
    // Shows the about window over the main window, made on the first
    // request and the same one every time after.
    void AboutRequested() override;

    // Called by the main window, on its own thread.
    // Opens the scene for editing; nothing without a scene.
    void EditFile();
    // Opens the file for editing at that line (0: no line), in the editor
    // the desktop has for it. Returns at once; a file that cannot be opened
    // is said in an alert.
    void EditFile(const char* path, int32 line);
    // Opens the file (an image) in the application the desktop has for it.
    // Returns at once; a file that cannot be opened is said in an alert.
    void ViewFile(const char* path);
    void SetFile(BPath* path);
    void SetFile(const char* name);
    void SetRenderSize(int32 width, int32 height);

    RDPrefs* prefs = nullptr;
    Scenecaster* runner = nullptr;
    // The runner's engine for renders on a Slurm cluster, whose own choices
    // the main window sets.
    std::shared_ptr<SlurmEngine> slurm;
    // The main window. It frees itself when it closes, and the pointer is
    // not to be followed after that.
    RDWin* mainWindow = nullptr;
    // Null until the first about request; the window frees itself when the
    // application quits.
    RDAboutWin* aboutWindow = nullptr;

private:
    void ShowEditFailure(BMessage* message);
    void WatchOpening(thread_id watcher, const char* path, uint32 failure);

    // Files go to the main window through this, which fails quietly once
    // the window has closed and freed itself.
    BMessenger m_mainWindowMessenger;
    // The watchers of the editors started so far, some long ended; the
    // destructor ends those still waiting. Guarded by m_editorsLock.
    std::mutex m_editorsLock;
    std::vector<thread_id> m_editorWatchers;
};
