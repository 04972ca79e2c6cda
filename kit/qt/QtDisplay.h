#pragma once

#include "kit/interface/DisplayEngine.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class QWidget;

namespace kit::qt {

class FilePanelPeer;
class Peer;
class WindowPeer;

// The display, drawn by Qt Widgets on a thread of its own that owns the
// QApplication and every widget. Requests from window threads are queued in
// order and carried out on that thread; it never waits for a window. A
// window thread never calls into Qt: it queues its request under the mutex
// and, when the queue was empty, writes a byte to a pipe that the display's
// event loop watches.
//
// The QApplication is made on the first request and again on the first
// request after a Shutdown, always on the same thread: Qt takes the first
// thread that makes any of its objects (an application, but a QBuffer will
// do) as its main thread for good, and an application made later on another
// thread has no working timers. So no other thread of the process, a test's
// included, makes a Qt object.
class QtDisplay : public DisplayEngine {
public:
    QtDisplay();
    ~QtDisplay() override;

    void CreateWindow(PeerId window, const WindowState& state) override;
    void DestroyWindow(PeerId window) override;
    void SetWindowTitle(PeerId window, const std::string& title) override;
    void SetWindowFrame(PeerId window, BRect frame, int32 serial) override;
    void SetWindowSizeLimits(PeerId window, float minWidth, float maxWidth, float minHeight, float maxHeight) override;
    void ShowWindow(PeerId window) override;
    void HideWindow(PeerId window) override;
    void SetDefaultButton(PeerId window, PeerId button) override;
    void SetEscapeButton(PeerId window, PeerId button) override;

    void CreateView(PeerId window, PeerId parent, PeerId view, BRect frame, const ViewState& state) override;
    void DestroyView(PeerId view) override;
    void SetViewFrame(PeerId view, BRect frame) override;
    void UpdateView(PeerId view, const ViewState& state) override;
    void FocusView(PeerId view) override;

    void ShowAlert(PeerId alert, const AlertState& state) override;

    void CreateFilePanel(PeerId panel, const FilePanelState& state) override;
    void SetPanelDirectory(PeerId panel, const std::string& directory) override;
    void SetPanelNameFilters(PeerId panel, const std::vector<std::string>& filters) override;
    void SetPanelTitle(PeerId panel, const std::string& title) override;
    void ShowFilePanel(PeerId panel) override;
    void HideFilePanel(PeerId panel) override;
    void DestroyFilePanel(PeerId panel) override;

    void Beep() override;
    void Sync() override;
    rgb_color PanelBackground() override;
    std::shared_ptr<BitmapData> DecodeImage(const void* data, size_t size) override;
    std::vector<BRect> ScreenFrames() override;
    bool CanPlaceWindows() override;
    void Shutdown() override;

    // Runs work on the display thread, after everything queued before it.
    void Post(std::function<void()> work);
    // Runs work on the display thread and waits for it. For tests and the
    // waiting calls above; never from the display thread itself.
    void RunAndWait(const std::function<void()>& work);

    // On the display thread only.
    static QtDisplay* Current();
    static void Forget(PeerId id, Peer* peer);
    Peer* FindPeer(PeerId id) const;
    WindowPeer* FindWindow(PeerId id) const;
    // From any thread: whether the caller is this display's thread, in a
    // session.
    bool OnDisplayThread() const;
    // How many beeps the display has sounded so far, from any thread. A beep
    // leaves nothing else to look at (the offscreen platform makes no sound).
    int32 BeepsSounded() const { return m_beepsSounded; }

private:
    void EnsureRunning();
    void ThreadMain();
    void RunSession();
    void Drain();
    void WakeLocked();
    void TakeWakeups();
    QWidget* ParentWidget(PeerId window, PeerId parent) const;

    // Guarded by mutex.
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::function<void()>> m_queue;
    std::condition_variable m_sessionChanged;
    bool m_running = false;  // a session is wanted, or under way
    bool m_started = false;  // the session's application exists
    bool m_sessionOver = false;
    bool m_threadEnding = false;
    std::thread m_thread;
    rgb_color m_panelBackground { 216, 216, 216, 255 };
    bool m_placesWindows = true;
    std::atomic<int32> m_beepsSounded { 0 };
    // Written once, by the display thread itself, as it starts.
    std::atomic<std::thread::id> m_displayThread;
    // A byte waiting in the pipe says the queue has work.
    int m_wakeRead = -1;
    int m_wakeWrite = -1;

    // Display thread only.
    std::unordered_map<PeerId, Peer*> m_peers;
    std::unordered_map<PeerId, WindowPeer*> m_windows;
    std::unordered_map<PeerId, FilePanelPeer*> m_panels;
};

}
