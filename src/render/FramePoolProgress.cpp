/*
 * Merges what several POV-Ray processes report into one stream of messages to the target. Started
 * opens a process's slot for a run, Rendering moves it on and Ended closes it; a slot that is not
 * running ignores the last two. CountDone adds only the difference to what the slot had counted
 * before, so repeated reports of a frame count it once. The public methods take the mutex, and the
 * two private helpers rely on it being held.
 */
#include "render/FramePoolProgress.h"

#include "base/Messages.h"
#include "kit/app/Message.h"

#include <algorithm>
#include <climits>

FramePoolProgress::FramePoolProgress(kit::Messenger target, int32 frames, int32 processes)
    : m_target(std::move(target))
    , m_frames(std::max(frames, 1))
    , m_processes(static_cast<size_t>(std::max(processes, 1)))
{
}

void FramePoolProgress::Started(int32 process, const FrameRun& run)
{
    std::lock_guard guard(m_mutex);
    if (process < 0 || size_t(process) >= m_processes.size())
        return;
    // Clears the slot's count but not m_done, so the frames of its earlier runs stay in the pool's
    // total.
    m_processes[size_t(process)] = { true, run.Frames(), 0, 0 };
}

void FramePoolProgress::Rendering(int32 process, const PovRayConsole::Progress& progress)
{
    std::lock_guard guard(m_mutex);
    if (process < 0 || size_t(process) >= m_processes.size() || !m_processes[size_t(process)].running)
        return;
    Process& state = m_processes[size_t(process)];
    // The frames of the run before the one POV-Ray renders now are written.
    int32 frame = std::clamp(progress.frame, 1, std::max(state.frames, 1));
    // With 1 frame counted, a report of frame 4 means 3 are written and adds 2. A lower frame
    // number takes none back. The clamp keeps frame - 1 below the run's length, so the last frame
    // is left to Ended.
    bool newFrame = frame - 1 > state.counted;
    if (newFrame)
        CountDone(state, frame - 1);
    state.pixels = std::max(progress.pixels, 0L);
    if (progress.total > 0)
        m_total = progress.total;
    ReportLocked(newFrame);
}

void FramePoolProgress::Ended(int32 process, bool written)
{
    std::lock_guard guard(m_mutex);
    if (process < 0 || size_t(process) >= m_processes.size() || !m_processes[size_t(process)].running)
        return;
    Process& state = m_processes[size_t(process)];
    bool counted = written && state.counted < state.frames;
    if (counted)
        CountDone(state, state.frames);
    // Cleared before the report, so that the pixels of a finished frame are not summed as still
    // under way.
    state.running = false;
    state.pixels = 0;
    if (counted)
        ReportLocked(true);
}

int32 FramePoolProgress::FramesDone() const
{
    std::lock_guard guard(m_mutex);
    return m_done;
}

int32 FramePoolProgress::Written(int32 process) const
{
    std::lock_guard guard(m_mutex);
    if (process < 0 || size_t(process) >= m_processes.size())
        return 0;
    return m_processes[size_t(process)].counted;
}

void FramePoolProgress::CountDone(Process& process, int32 done)
{
    m_done = std::min(m_frames, m_done + (done - process.counted));
    process.counted = done;
}

void FramePoolProgress::ReportLocked(bool now)
{
    auto time = std::chrono::steady_clock::now();
    if (!now && time - m_lastReport < PovRayConsole::ReportSpacing)
        return;
    m_lastReport = time;
    bool all = m_done >= m_frames;
    long pixels = 0;
    if (all) {
        pixels = m_total;
    } else {
        for (const Process& process : m_processes) {
            if (process.running)
                pixels = std::min<long>(pixels + process.pixels, INT32_MAX);
        }
    }
    // Two processes at 300000 pixels each of a 480000 pixel frame come to 125, cut to 100.
    int32 percent = m_total > 0 ? static_cast<int32>(std::min<long>(100, pixels * 100 / m_total)) : 0;
    if (all)
        percent = 100;
    BMessage report(ZV_RENDER_PROGRESS);
    report.AddInt32(ZV_FIELD_PERCENT, percent);
    report.AddInt32(ZV_FIELD_PIXELS, static_cast<int32>(std::min<long>(pixels, INT32_MAX)));
    report.AddInt32(ZV_FIELD_TOTAL, static_cast<int32>(std::min<long>(m_total, INT32_MAX)));
    report.AddInt32(ZV_FIELD_FRAME, std::min(m_done + 1, m_frames));
    report.AddInt32(ZV_FIELD_FRAMES, m_frames);
    m_target.Send(report);
}
