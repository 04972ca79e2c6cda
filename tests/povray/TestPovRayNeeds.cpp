// What POV-Ray 3.7 needs to render an image, against what it was measured
// to take: its peak resident memory (GNU time's maximum resident set) for
// three scenes at sizes and thread counts where each figure of the
// estimate shows, and its render state on disk.
#include "povray/PovRayNeeds.h"

#include <gtest/gtest.h>

namespace {

struct Measured {
    const char* scene;
    int32 width;
    int32 height;
    int32 threads;
    uint64 kilobytes;
};

// POV-Ray holds the image in memory up to some 7 million pixels; the
// estimate is close there, and only covers the rest.
bool InMemory(const Measured& measured)
{
    return uint64(measured.width) * uint64(measured.height) <= 6'750'000;
}

}

TEST(PovRayNeeds, TheMemoryCoversWhatPovRayWasMeasuredToTakeAndIsCloseWhereTheImageIsInMemory)
{
    const Measured peaks[] = {
        // A small scene.
        { "small", 64, 64, 1, 15212 },
        { "small", 1000, 1000, 1, 34688 },
        { "small", 2500, 2500, 1, 137468 },
        { "small", 2500, 2500, 15, 253708 },
        { "small", 2000, 2000, 15, 168072 },
        { "small", 4000, 4000, 4, 250448 },
        { "small", 4000, 4000, 15, 313348 },
        { "small", 6000, 6000, 1, 124272 },
        // Debian's camera2.pov.
        { "camera2", 320, 240, 1, 16932 },
        { "camera2", 320, 240, 15, 34680 },
        { "camera2", 1280, 960, 1, 39136 },
        { "camera2", 1280, 960, 15, 63680 },
        { "camera2", 2560, 1920, 1, 111640 },
        { "camera2", 2560, 1920, 15, 160684 },
        { "camera2", 3000, 2250, 1, 147300 },
        { "camera2", 4000, 3000, 15, 217388 },
        { "camera2", 6000, 4500, 4, 71256 },
        { "camera2", 6000, 4500, 15, 417096 },
        { "camera2", 8000, 6000, 1, 17468 },
        { "camera2", 8000, 6000, 15, 762772 },
        // A render of 64 million pixels, on all 15 processors.
        { "large", 8000, 8000, 15, 1'240'000 },
    };
    for (const Measured& measured : peaks) {
        SCOPED_TRACE(std::string(measured.scene) + " " + std::to_string(measured.width) + "x"
            + std::to_string(measured.height) + " with " + std::to_string(measured.threads) + " threads");
        uint64 bytes = PovRayNeeds::MemoryBytes(measured.width, measured.height, measured.threads);
        EXPECT_GE(bytes, measured.kilobytes * 1024);
        if (InMemory(measured)) {
            EXPECT_LE(bytes, measured.kilobytes * 1024 * 2);
        }
    }
}

TEST(PovRayNeeds, TheMemoryGrowsWithTheImageAndTheThreadsAndTheLargestImageDoesNotOverflow)
{
    EXPECT_LT(PovRayNeeds::MemoryBytes(320, 240, 1), PovRayNeeds::MemoryBytes(1280, 960, 1));
    EXPECT_LT(PovRayNeeds::MemoryBytes(1280, 960, 1), PovRayNeeds::MemoryBytes(1280, 960, 2));
    // No threads given counts as one; no image as POV-Ray's own need.
    EXPECT_EQ(PovRayNeeds::MemoryBytes(1280, 960, 0), PovRayNeeds::MemoryBytes(1280, 960, 1));
    EXPECT_EQ(PovRayNeeds::MemoryBytes(0, 960, 1), PovRayNeeds::BaseBytes + PovRayNeeds::PerThreadBytes);
    // The largest image POV-Ray writes into a PNG, on a cluster's most.
    EXPECT_GT(PovRayNeeds::MemoryBytes(1000000, 1000000, 256), uint64(24) * 1000000 * 1000000);
}

TEST(PovRayNeeds, TheRenderStateIsSomeTwentyBytesAPixelWithOrWithoutAntiAliasing)
{
    // Measured: 1.30 GB for 64 million pixels, 727 MB for 36 million.
    EXPECT_EQ(PovRayNeeds::StateFileBytes(1000000, 12000), 243'000'000'000u);
    EXPECT_EQ(PovRayNeeds::StateFileBytes(8000, 8000), 1'296'000'000u);
    EXPECT_GE(PovRayNeeds::StateFileBytes(6000, 6000), 727'000'000u);
    EXPECT_EQ(PovRayNeeds::StateFileBytes(0, 12000), 0u);
}
