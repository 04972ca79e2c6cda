// How an animation's frames are split into runs, for a cluster's tasks and
// for the pool of POV-Rays alike.
#include "render/FramePlan.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Writes each run as first-last. A negative frame keeps its sign, so -2 to 0 reads "-2-0".
std::vector<std::string> Texts(const std::vector<FrameRun>& runs)
{
    std::vector<std::string> texts;
    for (const FrameRun& run : runs)
        texts.push_back(std::to_string(run.first) + "-" + std::to_string(run.last));
    return texts;
}

}

// The frames left over after an even division go one each to the first runs: 10 frames in 3 runs
// are 3 each and 1 over, giving 4, 3, 3; 17 in 9 give eight runs of 2 and one of 1.
TEST(FramePlan, FramesGoIntoEvenRunsInOrderTheLongerFirst)
{
    struct Case {
        int32 first;
        int32 last;
        int32 runs;
        std::vector<std::string> expected;
    };
    for (const Case& given : {
             Case { 1, 16, 8, { "1-2", "3-4", "5-6", "7-8", "9-10", "11-12", "13-14", "15-16" } },
             Case { 1, 10, 3, { "1-4", "5-7", "8-10" } },
             Case { 1, 17, 9, { "1-2", "3-4", "5-6", "7-8", "9-10", "11-12", "13-14", "15-16", "17-17" } },
             Case { 1, 16, 1, { "1-16" } },
             // No run without a frame.
             Case { 1, 3, 8, { "1-1", "2-2", "3-3" } },
             Case { -2, 2, 2, { "-2-0", "1-2" } },
             Case { 0, 0, 4, { "0-0" } },
             // Nothing to split.
             Case { 5, 4, 2, {} },
             Case { 1, 4, 0, {} },
         }) {
        EXPECT_EQ(Texts(FramePlan::EvenRuns(given.first, given.last, given.runs)), given.expected)
            << given.first << " to " << given.last << " in " << given.runs;
    }
}

TEST(FramePlan, TheWidestRangeOfFramesIsCoveredWithoutOverflow)
{
    // These are 2^32 frames, a count that does not fit in 32 bits, in 64 runs of 2^26.
    std::vector<FrameRun> runs = FramePlan::EvenRuns(INT32_MIN, INT32_MAX, 64);
    ASSERT_EQ(runs.size(), 64u);
    EXPECT_EQ(runs.front().first, INT32_MIN);
    EXPECT_EQ(runs.back().last, INT32_MAX);
    // With both ends checked, runs that follow on without gap or overlap cover the whole range.
    // The sum is made in 64 bits so that it cannot overflow.
    for (size_t i = 1; i < runs.size(); ++i)
        EXPECT_EQ(int64(runs[i].first), int64(runs[i - 1].last) + 1);
}

TEST(FramePlan, ARunIsRenderedWithItsSubsetOfFrames)
{
    // Both ends are inclusive, so a run of one frame names it twice.
    EXPECT_EQ(FramePlan::RunOptions({ 7, 8 }), (std::vector<std::string> { "+SF7", "+EF8" }));
    EXPECT_EQ(FramePlan::RunOptions({ -3, -3 }), (std::vector<std::string> { "+SF-3", "+EF-3" }));
}
