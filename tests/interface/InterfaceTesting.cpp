/*
 * Runs test code on the display's thread and records what a window's handlers receive, so that a
 * test thread can check both. The handlers and the test's readers share one mutex, and an arriving
 * message wakes WaitFor, after which Messages hands out a copy of the record.
 */
#include "InterfaceTesting.h"

#include "kit/interface/DisplayEngine.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace interface_testing {

kit::qt::QtDisplay& TheDisplay()
{
    return static_cast<kit::qt::QtDisplay&>(kit::Display());
}

void OnDisplay(const std::function<void()>& work)
{
    TheDisplay().RunAndWait(work);
}

QByteArray PngOf(const QImage& image)
{
    QByteArray png;
    OnDisplay([&] {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            png.clear();
    });
    return png;
}

RecordingWindow::RecordingWindow(BRect frame, const char* title, window_type type, uint32 flags)
    : BWindow(frame, title, type, flags)
{
}

void RecordingWindow::MessageReceived(BMessage* message)
{
    std::lock_guard guard(mutex);
    // The message is copied because the looper deletes its own after the handler returns.
    received.push_back({ message->what, *message, find_thread(nullptr) });
    arrived.notify_all();
}

bool RecordingWindow::QuitRequested()
{
    std::lock_guard guard(mutex);
    ++quitRequests;
    arrived.notify_all();
    return allowQuit;
}

bool RecordingWindow::WaitFor(size_t count)
{
    std::unique_lock guard(mutex);
    // Counts from the window's creation, as received is never emptied: after 2 messages, waiting
    // for one more takes WaitFor(3).
    return arrived.wait_for(guard, std::chrono::seconds(10), [&] { return received.size() >= count; });
}

std::vector<Received> RecordingWindow::Messages()
{
    std::lock_guard guard(mutex);
    return received;
}

int RecordingWindow::QuitRequests()
{
    std::lock_guard guard(mutex);
    return quitRequests;
}

void RecordingWindow::AllowQuit(bool allow)
{
    std::lock_guard guard(mutex);
    allowQuit = allow;
}

void CloseWindow(BWindow* window)
{
    window->Lock();
    // Quit needs the lock and deletes the window, so no Unlock follows and the pointer is dead
    // afterwards.
    window->Quit();
}

bool Eventually(const std::function<bool()>& condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        snooze(2000);
    }
    // One last look, for a condition that came true during the final snooze.
    return condition();
}

// The display outlives every test and ends with the test program.
class DisplayEnvironment : public testing::Environment {
public:
    void TearDown() override { kit::Display().Shutdown(); }
};

const auto* environment = testing::AddGlobalTestEnvironment(new DisplayEnvironment);

}
