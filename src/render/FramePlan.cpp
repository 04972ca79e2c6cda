/*
 * Splits a range of frames into consecutive runs whose lengths differ by at most one, and words a
 * run as POV-Ray switches.
 */
#include "render/FramePlan.h"

#include <algorithm>

std::vector<FrameRun> FramePlan::EvenRuns(int32 first, int32 last, int32 runs)
{
    std::vector<FrameRun> plan;
    if (last < first || runs < 1)
        return plan;
    // In 64 bits: the frames from INT32_MIN to INT32_MAX are more than an
    // int32 counts.
    int64 frames = int64(last) - first + 1;
    int64 count = std::min<int64>(runs, frames);
    // Frames 1 to 10 in 4 runs: share 2, extra 2, giving 1-3, 4-6, 7-8 and 9-10.
    int64 share = frames / count;
    int64 extra = frames % count;
    int64 next = first;
    for (int64 index = 0; index < count; ++index) {
        int64 length = share + (index < extra ? 1 : 0);
        plan.push_back({ static_cast<int32>(next), static_cast<int32>(next + length - 1) });
        next += length;
    }
    return plan;
}

std::vector<std::string> FramePlan::RunOptions(const FrameRun& run)
{
    return { "+SF" + std::to_string(run.first), "+EF" + std::to_string(run.last) };
}
