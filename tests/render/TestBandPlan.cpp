// The band plan of a still rendered as a cluster job.
#include "render/BandPlan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::string Text(const std::vector<RowBand>& bands)
{
    std::string text;
    for (const RowBand& band : bands)
        text += (text.empty() ? "" : " ") + std::to_string(band.first) + "-" + std::to_string(band.last);
    return text;
}

}

TEST(BandPlan, SplitsAtBlockEdgesIntoAsManyBandsAsAskedOrAsThereAreBlocks)
{
    struct Case {
        int32 height;
        int32 tasks;
        const char* bands;
    };
    const Case cases[] = {
        { 100, 4, "1-32 33-64 65-96 97-100" },  // the last band shorter than a block
        { 100, 3, "1-32 33-64 65-100" },  // the extra block goes to the last band
        { 100, 2, "1-64 65-100" },
        { 100, 1, "1-100" },
        { 100, 10, "1-32 33-64 65-96 97-100" },  // only four blocks
        { 100, 0, "1-100" },
        { 100, -3, "1-100" },
        { 320, 3, "1-96 97-192 193-320" },
        { 1080, 8, "1-128 129-256 257-384 385-512 513-640 641-768 769-928 929-1080" },
        { 600, 7, "1-64 65-128 129-224 225-320 321-416 417-512 513-600" },
        { 32, 2, "1-32" },
        { 33, 2, "1-32 33-33" },
        { 64, 2, "1-32 33-64" },
        { 1, 5, "1-1" },
        { 0, 4, "" },
        { -5, 2, "" },
        { 2147483647, 2, "1-1073741824 1073741825-2147483647" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(BandPlan(c.height, c.tasks).Bands()), c.bands) << c.height << " rows in " << c.tasks;
}

TEST(BandPlan, EveryBandStartsOnABlockAndEndsOnABlockOrTheLastRow)
{
    for (int32 height = 1; height <= 300; height++) {
        int32 blocks = (height + 31) / 32;
        for (int32 tasks = 1; tasks <= 12; tasks++) {
            BandPlan plan(height, tasks);
            const auto& bands = plan.Bands();
            ASSERT_EQ(plan.Count(), std::min(tasks, blocks)) << height << " rows in " << tasks;
            int32 next = 1;
            int32 smallest = height;
            int32 largest = 0;
            for (const RowBand& band : bands) {
                ASSERT_EQ(band.first, next) << height << " rows in " << tasks;
                ASSERT_EQ((band.first - 1) % BandPlan::BlockRows, 0) << height << " rows in " << tasks;
                ASSERT_TRUE(band.last % BandPlan::BlockRows == 0 || band.last == height) << height << " in " << tasks;
                ASSERT_GE(band.Rows(), 1);
                int32 bandBlocks = (band.Rows() + 31) / 32;
                smallest = std::min(smallest, bandBlocks);
                largest = std::max(largest, bandBlocks);
                next = band.last + 1;
            }
            ASSERT_EQ(next, height + 1) << height << " rows in " << tasks;
            // The blocks are shared out as evenly as they go.
            ASSERT_LE(largest - smallest, 1) << height << " rows in " << tasks;
        }
    }
}

TEST(BandPlan, OnlyLosslessRowByRowFormatsCanBeJoined)
{
    struct Case {
        OutputFormat format;
        bool joinable;
    };
    const Case cases[] = {
        { OutputFormat::Png, true },
        { OutputFormat::TargaRle, true },
        { OutputFormat::Targa, true },
        { OutputFormat::Ppm, true },
        { OutputFormat::RadianceHdr, true },
        { OutputFormat::Bmp, true },
        { OutputFormat::Jpeg, false },
        { OutputFormat::OpenExr, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BandPlan::CanJoin(c.format), c.joinable) << static_cast<int>(c.format);
}

TEST(BandPlan, BandsAreSaidToPovRayByTheirRowNumbers)
{
    RowBand band { 33, 64 };
    EXPECT_EQ(band.StartOption(), "+SR33");
    EXPECT_EQ(band.EndOption(), "+ER64");
    EXPECT_EQ(band.Rows(), 32);
}
