#pragma once

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

// A run of an animation's frames that one POV-Ray renders: +SF<first>
// +EF<last> inside the animation's own +KFI/+KFF, so that the clock values
// and the file names are those POV-Ray's own loop gives those frames.
struct FrameRun {
    int32 first = 0;
    int32 last = 0;

    int32 Frames() const { return last - first + 1; }
    bool operator==(const FrameRun&) const = default;
};

// How an animation's frames are split into runs: shared by a job on a
// cluster, whose tasks each render one run, and by the pool of POV-Rays on
// this computer, whose processes take the runs one after another.
class FramePlan {
public:
    // The frames first to last (first <= last) in runs runs (at least 1),
    // in order and as even as possible, the longer ones first; never more
    // runs than frames, so no run is left without a frame.
    static std::vector<FrameRun> EvenRuns(int32 first, int32 last, int32 runs);
    // POV-Ray's options that render the run alone.
    static std::vector<std::string> RunOptions(const FrameRun& run);
};
