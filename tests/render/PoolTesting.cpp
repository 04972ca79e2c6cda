/*
 * Records progress reports on a looper's thread and hands them to the test's thread. A mutex
 * guards the reports and the flush count both threads touch, and a condition variable wakes a
 * reader once its flush has been handled. The recorder must be running before reports are asked
 * for, or the wait does not end.
 */
#include "PoolTesting.h"

#include "base/Messages.h"
#include "kit/app/Message.h"

#include <algorithm>

namespace pool_testing {

namespace {

constexpr uint32 Flush = 'flsh';

}

double Report::Filled() const
{
    // RDWin::ShowProgress's arithmetic.
    double fraction = total > 0 ? double(pixels) / total : percent / 100.0;
    // Each frame fills an equal share: frame 2 of 4, half done, gives (2 - 1 + 0.5) / 4 = 0.375.
    if (frames > 0 && frame >= 1 && frame <= frames)
        fraction = (frame - 1 + fraction) / frames;
    return std::clamp(fraction, 0.0, 1.0);
}

ProgressRecorder::ProgressRecorder()
    : BLooper("progress recorder")
{
}

void ProgressRecorder::MessageReceived(BMessage* message)
{
    std::lock_guard guard(m_mutex);
    if (message->what == ZV_RENDER_PROGRESS) {
        m_reports.push_back({ message->FindInt32(ZV_FIELD_PERCENT), message->FindInt32(ZV_FIELD_PIXELS),
            message->FindInt32(ZV_FIELD_TOTAL), message->FindInt32(ZV_FIELD_FRAME),
            message->FindInt32(ZV_FIELD_FRAMES) });
    } else if (message->what == Flush) {
        ++m_flushes;
        m_changed.notify_all();
    }
}

kit::Messenger ProgressRecorder::Address() const
{
    kit::Messenger address;
    kit::Messenger::Make(nullptr, this, &address);
    return address;
}

std::vector<Report> ProgressRecorder::Reports()
{
    int target;
    {
        std::lock_guard guard(m_mutex);
        target = m_flushes + 1;
    }
    // Posted with the mutex released; messages queued earlier are handled first, so their reports
    // are in by the time the count rises.
    PostMessage(Flush);
    std::unique_lock guard(m_mutex);
    m_changed.wait(guard, [&] { return m_flushes >= target; });
    return m_reports;
}

Recording::Recording()
    : m_recorder(new ProgressRecorder)
{
    m_recorder->Run();
}

Recording::~Recording()
{
    // Quit() needs the looper locked and deletes it, so no delete follows.
    m_recorder->Lock();
    m_recorder->Quit();
}

}
