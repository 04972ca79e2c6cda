#pragma once

#include "render/FramePlan.h"
#include "povray/PovRayConsole.h"

#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

#include <chrono>
#include <mutex>
#include <vector>

// The progress of a pool's processes, told as that of one render, in the
// ZV_RENDER_PROGRESS one POV-Ray's console sends: ZV_FIELD_FRAME is the
// frames done across the pool, plus one (the last frame once all are done),
// of ZV_FIELD_FRAMES; ZV_FIELD_TOTAL is one frame's pixels, and
// ZV_FIELD_PIXELS the pixels done in the frames being rendered now. So the
// window's line, (frame - 1 + pixels / total) / frames, fills by the pixels
// done over all frames. NOTE: with several frames under way at once, the
// pixels may come to more than the total.
//
// Reports come at most every PovRayConsole::ReportSpacing, but for one on
// every frame done, which always goes at once. Called by each process's
// console, from its reader thread, and by the pool.
class FramePoolProgress {
public:
    FramePoolProgress(kit::Messenger target, int32 frames, int32 processes);

    // The pool's process (0 to processes - 1) started the run.
    void Started(int32 process, const FrameRun& run);
    // What the process's console read: the frame of its run, from 1 (0
    // before POV-Ray said), and that frame's pixels so far.
    void Rendering(int32 process, const PovRayConsole::Progress& progress);
    // The process ended; written: all its run's frames were written.
    void Ended(int32 process, bool written);

    int32 FramesDone() const;
    // The frames of the process's last run it was seen to have written.
    int32 Written(int32 process) const;

private:
    struct Process {
        bool running = false;
        int32 frames = 0;   // of its run
        int32 counted = 0;  // of those, the frames counted done
        long pixels = 0;
    };

    void CountDone(Process& process, int32 done);
    void ReportLocked(bool now);

    kit::Messenger m_target;
    const int32 m_frames;
    mutable std::mutex m_mutex;
    std::vector<Process> m_processes;
    int32 m_done = 0;
    long m_total = 0;  // one frame's pixels, once a console has said
    std::chrono::steady_clock::time_point m_lastReport;
};
