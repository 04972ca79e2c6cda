#pragma once

// What the interface tests share: the real Qt display (offscreen, or the X
// server of the Xvfb test), a way to run code on its thread, and a window
// that records the messages it handles.

#include "kit/app/Message.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/qt/Peer.h"
#include "kit/qt/QtDisplay.h"
#include "kit/qt/ViewPeers.h"

#include <QByteArray>
#include <QImage>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace interface_testing {

kit::qt::QtDisplay& TheDisplay();

// Runs work on the display thread and waits for it.
void OnDisplay(const std::function<void()>& work);

// The image as a PNG file's bytes, empty if it cannot be written. Encoded
// on the display thread: the writer is a QObject, and the first thread to
// make one becomes Qt's main thread for the life of the process.
QByteArray PngOf(const QImage& image);

// The peer of a view, on the display thread only.
template <typename PeerType>
PeerType* PeerOf(kit::PeerId id)
{
    return dynamic_cast<PeerType*>(TheDisplay().FindPeer(id));
}

struct Received {
    uint32 what;
    BMessage message;
    thread_id thread;
};

// A window that keeps every message its MessageReceived sees.
class RecordingWindow : public BWindow {
public:
    RecordingWindow(BRect frame, const char* title, window_type type = B_TITLED_WINDOW, uint32 flags = 0);

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

    // Waits (up to ten seconds) until count messages have arrived.
    bool WaitFor(size_t count);
    std::vector<Received> Messages();
    int QuitRequests();
    void AllowQuit(bool allow);

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Received> received;
    int quitRequests = 0;
    bool allowQuit = false;
};

// Locks a window for the test thread's look at its views.
class WindowLock {
public:
    explicit WindowLock(BWindow* locked)
        : window(locked)
    {
        window->Lock();
    }
    ~WindowLock() { window->Unlock(); }

private:
    BWindow* window;
};

// Closes a window from the test thread and waits until it is gone.
void CloseWindow(BWindow* window);

// Waits until the condition holds, looking every few milliseconds; false
// after ten seconds.
bool Eventually(const std::function<bool()>& condition);

}
