// The pool's processes' progress told as one render's, as the window reads
// it: frames done across the pool, and the line filled by the pixels done.
#include "render/FramePoolProgress.h"

#include "PoolTesting.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace pool_testing;
using testing_support::Watchdog;

namespace {

PovRayConsole::Progress Pixels(long pixels, int32 frameOfRun, int32 framesOfRun)
{
    return { static_cast<int32>(pixels), pixels, 100, frameOfRun, framesOfRun };
}

}

TEST(FramePoolProgress, FramesDoneAcrossThePoolAndPixelsInFlightFillTheLineOnce)
{
    Watchdog watchdog("pool progress");
    Recording recording;
    // Sixteen frames of 100 pixels, on two processes of eight frames each.
    FramePoolProgress progress(recording->Address(), 16, 2);
    progress.Started(0, { 1, 8 });
    progress.Started(1, { 9, 16 });
    progress.Rendering(0, Pixels(50, 1, 8));
    // Each process's move to its next frame counts the one before as done,
    // and is told at once, however soon it comes.
    progress.Rendering(1, Pixels(0, 2, 8));
    progress.Rendering(0, Pixels(0, 3, 8));
    EXPECT_EQ(progress.FramesDone(), 3);
    progress.Rendering(0, Pixels(40, 3, 8));
    progress.Ended(1, true);
    EXPECT_EQ(progress.FramesDone(), 10);
    EXPECT_EQ(progress.Written(0), 2);
    // A process that failed counts only the frames it had written.
    progress.Ended(0, false);
    EXPECT_EQ(progress.FramesDone(), 10);

    std::vector<Report> reports = recording->Reports();
    ASSERT_GE(reports.size(), 4u);
    EXPECT_EQ(reports.front().frame, 1);
    EXPECT_EQ(reports.front().frames, 16);
    EXPECT_DOUBLE_EQ(reports.front().Filled(), 0.5 / 16);
    // Frame 1 of process 1 done (one frame), process 0 at half its first.
    EXPECT_EQ(reports[1].frame, 2);
    EXPECT_DOUBLE_EQ(reports[1].Filled(), 1.5 / 16);
    EXPECT_EQ(reports[2].frame, 4);
    EXPECT_DOUBLE_EQ(reports[2].Filled(), 3.0 / 16);
    // Process 1 done: ten frames, and process 0's 40 pixels of its third.
    EXPECT_EQ(reports.back().frame, 11);
    EXPECT_DOUBLE_EQ(reports.back().Filled(), 10.4 / 16);
    for (size_t i = 1; i < reports.size(); ++i)
        EXPECT_GE(reports[i].Filled(), reports[i - 1].Filled()) << i;
}

TEST(FramePoolProgress, SeveralFramesUnderWayCountTogetherAndTheEndFillsTheLine)
{
    Watchdog watchdog("pool progress end");
    Recording recording;
    FramePoolProgress progress(recording->Address(), 4, 4);
    for (int32 process = 0; process < 4; ++process)
        progress.Started(process, { process + 1, process + 1 });
    for (int32 process = 0; process < 4; ++process) {
        // Spaced out, so that none is left out for coming too soon.
        std::this_thread::sleep_for(PovRayConsole::ReportSpacing + std::chrono::milliseconds(10));
        progress.Rendering(process, Pixels(75, 1, 1));
    }
    std::vector<Report> reports = recording->Reports();
    ASSERT_FALSE(reports.empty());
    // Three frames' worth of pixels in the first frame's place.
    EXPECT_EQ(reports.back().frame, 1);
    EXPECT_EQ(reports.back().pixels, 300);
    EXPECT_DOUBLE_EQ(reports.back().Filled(), 3.0 / 4);

    for (int32 process = 0; process < 4; ++process)
        progress.Ended(process, true);
    reports = recording->Reports();
    EXPECT_EQ(reports.back().frame, 4);
    EXPECT_EQ(reports.back().frames, 4);
    EXPECT_EQ(reports.back().percent, 100);
    EXPECT_DOUBLE_EQ(reports.back().Filled(), 1.0);
}

TEST(FramePoolProgress, PixelsAloneAreToldAtMostTenTimesASecond)
{
    Watchdog watchdog("pool progress spacing");
    Recording recording;
    FramePoolProgress progress(recording->Address(), 2, 2);
    progress.Started(0, { 1, 1 });
    progress.Started(1, { 2, 2 });
    auto start = std::chrono::steady_clock::now();
    for (long pixels = 0; pixels < 100; ++pixels)
        progress.Rendering(int32(pixels % 2), Pixels(pixels, 1, 1));
    auto spent = std::chrono::steady_clock::now() - start;
    std::vector<Report> reports = recording->Reports();
    EXPECT_LE(long(reports.size()), 1 + spent / PovRayConsole::ReportSpacing);
}
