#pragma once

#include "kit/app/Looper.h"

#include <atomic>
#include <memory>
#include <string>

namespace kit {
class QuitSignals;
}

class BWindow;

// The program's application object: one per process, reachable from every
// thread as be_app. Its loop runs on the thread that calls Run (the main
// thread), until the application quits.
//
// Files named on the command line arrive as one B_REFS_RECEIVED with a
// "refs" entry per file, as when a file manager opens files with the
// program; other arguments arrive as B_ARGV_RECEIVED. B_READY_TO_RUN follows.
// The display's own option, "-platform NAME", arrives as neither: it goes to
// the display (kit/app/LaunchArguments.h).
// SIGTERM, SIGINT and SIGHUP arrive as B_QUIT_REQUESTED.
class BApplication : public BLooper {
public:
    explicit BApplication(const char* signature);
    ~BApplication() override;

    // Handles the application's messages until it quits, then closes the
    // windows that are left and returns once every window is gone.
    thread_id Run() override;
    // Ends Run's loop; the object stays.
    void Quit() override;
    // Asks every window in turn; each that agrees is closed, and the first
    // that refuses keeps the application running.
    bool QuitRequested() override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;

    virtual void ReadyToRun();
    virtual void ArgvReceived(int32 argc, char** argv);
    virtual void RefsReceived(BMessage* message);
    virtual void AboutRequested();

    const char* Signature() const;
    // True from the moment a quit request is being handled until it is
    // refused; a window can tell from it whether its own close request
    // comes from the user or from the application's quitting.
    bool IsQuitting() const;

    int32 CountWindows() const;
    BWindow* WindowAt(int32 index) const;

private:
    void PostLaunchMessages();
    void CloseRemainingWindows();

    std::unique_ptr<kit::QuitSignals> m_quitSignals;
    std::string m_signature;
    std::atomic<bool> m_quitting { false };
};

extern BApplication* be_app;
