// The band plan of a still rendered as a cluster job.
#include "cluster/BandPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts a whole plan into one string, such as "1-32 33-64", so that a case compares in a single
// check; a plan without bands gives an empty string.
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
    // Blocks are 32 rows, and those left over after even sharing go to the last bands. 1080 rows
    // make 34 blocks, so 8 tasks get 4 each with 2 over: six bands of 128 rows, one of 160, and a
    // last one of 152, because its final block has only 24 rows. Tasks below 1 count as one, and a
    // height below 1 gives no bands. The largest int32 height checks that rounding up to blocks
    // does not overflow.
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
        // Rounds up, so a partial block counts: 33 rows give (33 + 31) / 32 = 2.
        int32 blocks = (height + 31) / 32;
        // 300 rows make 10 blocks, so 12 tasks also reach the cases with more tasks than blocks.
        for (int32 tasks = 1; tasks <= 12; tasks++) {
            BandPlan plan(height, tasks);
            const auto& bands = plan.Bands();
            ASSERT_EQ(plan.Count(), std::min(tasks, blocks)) << height << " rows in " << tasks;
            // The row the next band has to start at, counted from 1. Checking it for each band
            // rules out gaps and overlaps, and its value after the loop shows that the last row
            // was reached.
            int32 next = 1;
            int32 smallest = height;
            int32 largest = 0;
            for (const RowBand& band : bands) {
                ASSERT_EQ(band.first, next) << height << " rows in " << tasks;
                ASSERT_EQ((band.first - 1) % BandPlan::BlockRows, 0) << height << " rows in " << tasks;
                ASSERT_TRUE(band.last % BandPlan::BlockRows == 0 || band.last == height) << height << " in " << tasks;
                ASSERT_GE(band.Rows(), 1);
                // Evenness is measured in blocks, not rows, since the last band may end in a
                // partial block: rows 97-100 are 4 rows but still count as 1 block.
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

TEST(BandPlan, EveryTypeIsJoinedAndJpegOnlyUnderOptionsThatKeepItsEncoding)
{
    // The options a render here gets, as the runner makes them.
    const std::vector<std::string> usual = { "+I/home/u/scene.pov", "+W320", "+H240", "+Q9", "+A", "-D", "+FJ",
        "+UA", "+WT4", "Declare=Speed=2", "File_Gamma=1.0" };
    for (OutputFormat format : { OutputFormat::Png, OutputFormat::TargaRle, OutputFormat::Targa, OutputFormat::Ppm,
             OutputFormat::RadianceHdr, OutputFormat::Bmp, OutputFormat::OpenExr }) {
        EXPECT_TRUE(BandPlan::CanJoin(format, usual)) << static_cast<int>(format);
        EXPECT_TRUE(BandPlan::BandOptions(format).empty()) << static_cast<int>(format);
    }
    EXPECT_TRUE(BandPlan::CanJoin(OutputFormat::Jpeg, usual));
    // Lossless 8-bit PNG bands without alpha, which POV-Ray's JPEG leaves out.
    EXPECT_EQ(BandPlan::BandOptions(OutputFormat::Jpeg), (std::vector<std::string> { "+FN", "-UA" }));

    // What could make POV-Ray encode a JPEG otherwise keeps it whole.
    for (const char* option : { "Compression=50", "dither=on", "Dither_Method=B2", "Bits_Per_Color=5",
             "Grayscale_Output=on", "Output_File_Type=N", "+FJ8", "+FJG", "-F", "+DFB2", "quality.ini",
             "Include_Ini=more.ini" }) {
        // A fresh copy each round, so every option is judged alone beside the usual ones.
        std::vector<std::string> options = usual;
        options.push_back(option);
        EXPECT_FALSE(BandPlan::CanJoin(OutputFormat::Jpeg, options)) << option;
        // The same options leave PNG joinable, which shows that the refusal depends on the format
        // and not on the option alone.
        EXPECT_TRUE(BandPlan::CanJoin(OutputFormat::Png, options)) << option;
    }
}

TEST(BandPlan, BandsAreSaidToPovRayByTheirRowNumbers)
{
    // Both ends belong to the band, so its rows are 64 - 33 + 1 = 32.
    RowBand band { 33, 64 };
    EXPECT_EQ(band.StartOption(), "+SR33");
    EXPECT_EQ(band.EndOption(), "+ER64");
    EXPECT_EQ(band.Rows(), 32);
}
