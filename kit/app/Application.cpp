/*
 * Runs the application's message loop and keeps the process-wide window list that quitting depends
 * on. The constructor publishes be_app, sets up the quit signals and queues the launch messages,
 * which wait in the port until Run enters the loop and DispatchMessage turns them into hook calls.
 * One mutex guards the list, and quitting walks copies of it. A window leaves the list before it
 * is freed but counts as alive until then; Run and the destructor both wait for that count.
 */
#include "kit/app/Application.h"

#include "kit/app/AppDefs.h"
#include "kit/app/ApplicationPrivate.h"
#include "kit/app/LaunchArguments.h"
#include "kit/app/LooperPort.h"
#include "kit/app/Message.h"
#include "kit/app/QuitSignals.h"
#include "kit/kernel/System.h"
#include "kit/storage/Entry.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

BApplication* be_app = nullptr;

namespace {

struct WindowEntry {
    BWindow* window;
    BLooper* looper;
    // Weak, so the list does not keep a closed window's port alive. Lock this port before using
    // looper, which may be gone.
    std::weak_ptr<kit::LooperPort> port;
};

struct Windows {
    std::mutex mutex;
    std::condition_variable allFreed;
    std::vector<WindowEntry> entries;
    // Windows registered and not yet freed; exceeds entries.size() while one is between
    // UnregisterWindow and WindowFreed.
    int32 alive = 0;
    kit::DisplayLink* display = nullptr;
};

Windows& TheWindows()
{
    static auto* windows = new Windows;
    return *windows;
}

// Returns a copy so that callers can quit windows without holding the mutex, which
// UnregisterWindow and WindowFreed also take. Entries can be stale by the time they are used.
std::vector<WindowEntry> NewestFirst()
{
    Windows& windows = TheWindows();
    std::lock_guard guard(windows.mutex);
    return { windows.entries.rbegin(), windows.entries.rend() };
}

}

namespace kit {

void RegisterWindow(BWindow* window, BLooper* looper)
{
    Windows& windows = TheWindows();
    std::lock_guard guard(windows.mutex);
    windows.entries.push_back({ window, looper, looper->Port() });
    ++windows.alive;
}

void UnregisterWindow(BLooper* looper)
{
    Windows& windows = TheWindows();
    std::lock_guard guard(windows.mutex);
    auto& entries = windows.entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                      [looper](const WindowEntry& entry) { return entry.looper == looper; }),
        entries.end());
}

void WindowFreed()
{
    Windows& windows = TheWindows();
    std::lock_guard guard(windows.mutex);
    --windows.alive;
    windows.allFreed.notify_all();
}

void InstallDisplay(DisplayLink* display)
{
    Windows& windows = TheWindows();
    std::lock_guard guard(windows.mutex);
    windows.display = display;
}

}

BApplication::BApplication(const char* signature)
    : BLooper(signature)
    , m_signature(signature ? signature : "")
{
    if (be_app != nullptr) {
        std::fprintf(stderr, "BApplication: an application object exists already\n");
        std::abort();
    }
    // NOTE: be_app first. Once the quit signals are blocked, one sent to the
    // program waits for the listener, and a listener that found no
    // application yet would drop it: the program would not end.
    be_app = this;
    m_quitSignals = std::make_unique<kit::QuitSignals>(kit::Messenger::ForPort(Port()));
    PostLaunchMessages();
}

BApplication::~BApplication()
{
    CloseRemainingWindows();
    // The display is installed once for the process; it stays installed, so
    // that an application made later (tests make one after another) shuts
    // it down at its end too. Shutting down a display that is not running
    // does nothing.
    kit::DisplayLink* display = nullptr;
    {
        Windows& windows = TheWindows();
        std::lock_guard guard(windows.mutex);
        display = windows.display;
    }
    if (display)
        display->Shutdown();
    // Released while be_app is still set, the reverse of the constructor's order.
    m_quitSignals.reset();
    be_app = nullptr;
}

void BApplication::PostLaunchMessages()
{
    // The display's own options are the display's alone: a platform's name
    // is no file to open, even where a file of that name lies.
    std::vector<std::string> arguments = kit::OwnLaunchArguments().program;
    BMessage refs(B_REFS_RECEIVED);
    std::vector<std::string> others;
    // Starts at 1 to skip the program's name. If a.txt exists, "app a.txt -x" puts one entry in
    // refs and posts argv { app, -x } with argc 2.
    for (size_t i = 1; i < arguments.size(); ++i) {
        entry_ref ref;
        if (!arguments[i].empty() && kit::sys::lstat(arguments[i].c_str()).Ok()
            && get_ref_for_path(arguments[i].c_str(), &ref) == B_OK)
            refs.AddRef("refs", &ref);
        else
            others.push_back(arguments[i]);
    }
    if (!others.empty()) {
        BMessage argv(B_ARGV_RECEIVED);
        argv.AddString("argv", arguments.empty() ? std::string() : arguments[0]);
        for (const std::string& argument : others)
            argv.AddString("argv", argument);
        argv.AddInt32("argc", static_cast<int32>(others.size() + 1));
        PostMessage(&argv);
    }
    if (refs.HasField("refs"))
        PostMessage(&refs);
    // Queued last, so ReadyToRun runs after the argv and refs hooks.
    PostMessage(B_READY_TO_RUN);
}

thread_id BApplication::Run()
{
    Loop();
    CloseRemainingWindows();
    return Thread();
}

void BApplication::Quit()
{
    // BLooper::Quit can lead to the object being deleted; StopLoop only ends the loop, so Run can
    // still close the windows.
    StopLoop();
}

bool BApplication::QuitRequested()
{
    // The newest windows first: an alert goes before the window that waits
    // for it, so that window is free to be asked next.
    for (const WindowEntry& entry : NewestFirst()) {
        std::shared_ptr<kit::LooperPort> port = entry.port.lock();
        if (!port || !port->Lock())
            continue;  // already on its way out
        // With A, B and C opened in that order, a refusal from B leaves C already closed and A
        // unasked.
        if (!entry.looper->QuitRequested()) {
            port->Unlock();
            return false;
        }
        // No Unlock follows: BLooper::Quit lets go of the lock itself, and the window may be freed
        // when it returns.
        entry.looper->Quit();
    }
    return true;
}

void BApplication::CloseRemainingWindows()
{
    for (const WindowEntry& entry : NewestFirst()) {
        std::shared_ptr<kit::LooperPort> port = entry.port.lock();
        if (port && port->Lock())
            entry.looper->Quit();
    }
    Windows& windows = TheWindows();
    std::unique_lock guard(windows.mutex);
    // Covers windows skipped above because they were already going. Waiting gives up the mutex,
    // which WindowFreed needs to lower the count. There is no timeout, so a window's own thread
    // must not call this.
    windows.allFreed.wait(guard, [&] { return windows.alive <= 0; });
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (handler != this) {
        BLooper::DispatchMessage(message, handler);
        return;
    }
    switch (message->what) {
    case B_QUIT_REQUESTED:
        // Set before the windows are asked, so their QuitRequested can read IsQuitting; it stays
        // true once the quit is agreed.
        m_quitting = true;
        if (QuitRequested())
            Quit();
        else
            m_quitting = false;
        break;
    case B_READY_TO_RUN:
        ReadyToRun();
        break;
    case B_ARGV_RECEIVED: {
        int32 count = 0;
        message->GetInfo("argv", nullptr, &count);
        std::vector<char*> argv;
        for (int32 i = 0; i < count; ++i)
            argv.push_back(const_cast<char*>(message->FindString("argv", i)));
        // A closing null, as in main's argv; count leaves it out.
        argv.push_back(nullptr);
        ArgvReceived(count, argv.data());
        break;
    }
    case B_REFS_RECEIVED:
        RefsReceived(message);
        break;
    case B_ABOUT_REQUESTED:
        AboutRequested();
        break;
    default:
        BLooper::DispatchMessage(message, handler);
        break;
    }
}

void BApplication::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

void BApplication::ReadyToRun()
{
}

void BApplication::ArgvReceived(int32, char**)
{
}

void BApplication::RefsReceived(BMessage*)
{
}

void BApplication::AboutRequested()
{
}

const char* BApplication::Signature() const
{
    return m_signature.c_str();
}

bool BApplication::IsQuitting() const
{
    return m_quitting;
}

int32 BApplication::CountWindows() const
{
    Windows& windows = TheWindows();
    std::lock_guard guard(windows.mutex);
    return static_cast<int32>(windows.entries.size());
}

BWindow* BApplication::WindowAt(int32 index) const
{
    Windows& windows = TheWindows();
    std::lock_guard guard(windows.mutex);
    // Index 0 is the oldest window listed. Closing one shifts later indices down, so an index
    // below an earlier CountWindows can still give null.
    if (index < 0 || index >= static_cast<int32>(windows.entries.size()))
        return nullptr;
    return windows.entries[static_cast<size_t>(index)].window;
}
