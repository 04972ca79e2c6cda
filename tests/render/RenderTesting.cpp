/*
 * Render messages are handled on a looper's own thread, which stores what they say under a mutex,
 * while test threads block on a condition variable until enough has arrived. A marker message sent
 * through the same queue shows that everything posted earlier has been handled. Separately, an
 * image's size is read straight from its PNG header bytes.
 */
#include "RenderTesting.h"

#include "base/Messages.h"
#include "kit/app/Message.h"
#include "render/Scenecaster.h"

#include "TestFiles.h"

namespace render_testing {

namespace {

constexpr uint32 Flush = 'flsh';

uint32 BigEndian(const std::string& bytes, size_t at)
{
    // The cast to uint8 stops sign extension: where char is signed, a byte of 0x80 would otherwise
    // set all the higher bits.
    uint32 value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<uint8>(bytes[at + i]);
    return value;
}

}

DoneListener::DoneListener()
    : BLooper("done listener")
{
}

void DoneListener::Listen(Scenecaster* watched)
{
    runner = watched;
    runner->SetTarget(this);
}

void DoneListener::MessageReceived(BMessage* message)
{
    if (message->what == ZV_RENDER_PROGRESS) {
        int32 frame = 0;
        int32 of = 0;
        if (message->FindInt32(ZV_FIELD_FRAME, &frame) == B_OK && message->FindInt32(ZV_FIELD_FRAMES, &of) == B_OK) {
            std::string said = std::to_string(frame) + " of " + std::to_string(of);
            std::lock_guard guard(mutex);
            // Only a repeat of the latest text is dropped, so "1 of 3" twice running is kept once.
            if (frames.empty() || frames.back() != said)
                frames.push_back(said);
        }
        return;
    }
    if (message->what != ZV_RENDER_DONE && message->what != Flush) {
        BLooper::MessageReceived(message);
        return;
    }
    std::lock_guard guard(mutex);
    if (message->what == ZV_RENDER_DONE)
        reports.push_back(runner->exitStatus);
    else
        ++flushes;
    changed.notify_all();
}

std::vector<status_t> DoneListener::WaitForReports(size_t count)
{
    std::unique_lock guard(mutex);
    changed.wait(guard, [&] { return reports.size() >= count; });
    return reports;
}

std::vector<status_t> DoneListener::ReportsSoFar()
{
    // The target is taken before posting, since the looper may count the marker before the wait
    // begins.
    int target;
    {
        std::lock_guard guard(mutex);
        target = flushes + 1;
    }
    PostMessage(Flush);
    std::unique_lock guard(mutex);
    changed.wait(guard, [&] { return flushes >= target; });
    return reports;
}

std::vector<std::string> DoneListener::FramesReported()
{
    // Called before locking, because it takes the same non-recursive mutex.
    ReportsSoFar();
    std::lock_guard guard(mutex);
    return frames;
}

Listening::Listening(Scenecaster& runner)
    : listener(new DoneListener)
{
    listener->Listen(&runner);
    listener->Run();
}

Listening::~Listening()
{
    // Quit needs the looper locked and deletes it, so no delete follows.
    listener->Lock();
    listener->Quit();
}

ImageSize PngSize(const std::string& path)
{
    // The signature, then the IHDR chunk: length, "IHDR", width, height.
    std::string bytes = testing_support::ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {};
    return { BigEndian(bytes, 16), BigEndian(bytes, 20) };
}

}
