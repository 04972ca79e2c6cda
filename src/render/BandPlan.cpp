#include "render/BandPlan.h"

#include "image/JoinBands.h"

BandPlan::BandPlan(int32 imageHeight, int32 wantedTasks)
{
    if (imageHeight < 1)
        return;
    // Counted in 64 bits, since rounding up a height near INT32_MAX would overflow int32.
    int64 blocks = (static_cast<int64>(imageHeight) + BlockRows - 1) / BlockRows;
    int64 tasks = wantedTasks < 1 ? 1 : wantedTasks;
    if (tasks > blocks)
        tasks = blocks;
    // Each band gets blocks / tasks blocks, and the last blocks % tasks
    // bands one more: never an empty band, since blocks >= tasks.
    int64 share = blocks / tasks;
    int64 longer = blocks % tasks;
    int64 firstBlock = 0;
    for (int64 band = 0; band < tasks; band++) {
        // 100 rows are 4 blocks; for 3 tasks share and longer are both 1, so the bands are rows 1
        // to 32, 33 to 64 and 65 to 100.
        int64 endBlock = firstBlock + share + (band >= tasks - longer ? 1 : 0);
        int64 last = endBlock * BlockRows;
        m_bands.push_back({ static_cast<int32>(firstBlock * BlockRows + 1),
            static_cast<int32>(last < imageHeight ? last : imageHeight) });
        firstBlock = endBlock;
    }
}

bool BandPlan::CanJoin(OutputFormat format)
{
    return CanJoinBands(format);
}
