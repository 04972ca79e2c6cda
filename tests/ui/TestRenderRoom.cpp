// The figures of a render's room and the question they make.
#include "povray/PovRayNeeds.h"
#include "ui/RenderRoom.h"

#include <gtest/gtest.h>

TEST(RenderRoom, TheNeedsAreThoseMeasuredOfPovRayForTheSizeAndTheThreads)
{
    RenderRoom room = RenderRoom::For(8000, 8000, 15, "");
    EXPECT_EQ(room.memoryNeeded, PovRayNeeds::MemoryBytes(8000, 8000, 15));
    EXPECT_EQ(room.diskNeeded, PovRayNeeds::StateFileBytes(8000, 8000));
    EXPECT_EQ(room.diskFree, -1) << "no folder, no disk";
}

TEST(RenderRoom, FitsUnlessMemoryOrDiskIsShortAndUnknownRoomCountsAsEnough)
{
    struct Case {
        const char* what;
        // Filled in the order of its fields: memory needed and free, then disk needed and free.
        // The first case needs 10 of 20 and 30 of 40.
        RenderRoom room;
        bool fits;
    };
    const Case cases[] = {
        { "both fit", { 10, 20, 30, 40 }, true },
        { "memory short", { 30, 20, 30, 40 }, false },
        { "disk short", { 10, 20, 50, 40 }, false },
        { "exactly", { 20, 20, 40, 40 }, true },
        { "memory unknown", { 30, 0, 30, 40 }, true },
        { "disk unknown", { 10, 20, 50, -1 }, true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Needing exactly what is free still fits. Unknown is 0 for memory but -1 for the disk,
        // and neither counts as short, even where the need is large.
        EXPECT_EQ(test.room.Fits(), test.fits);
    }
}

TEST(RenderRoom, TheQuestionGivesBothFiguresOfEach)
{
    // The last figure is signed, unlike the others, because -1 has to fit there for a disk whose
    // room is not known.
    RenderRoom room { 228'024'000'000u, 22'100'000'000u, 243'000'000'000u, 73'200'000'000 };
    EXPECT_EQ(room.Question(1000000, 12000, "/home/user name/POV-Ray projects"),
        "A render of 1000000 \xC3\x97 12000 pixels makes POV-Ray grow to about 228 GB of memory, and this computer "
        "has 22.1 GB free. POV-Ray also keeps the state of the render in a file of about 243 GB in /home/user "
        "name/POV-Ray projects, where 73.2 GB are free.\n\nRender it anyway?");
    // The same needs with both free figures unknown: each sentence then says so in words instead
    // of printing 0 or -1.
    RenderRoom unknown { 228'024'000'000u, 0, 243'000'000'000u, -1 };
    EXPECT_EQ(unknown.Question(1000000, 12000, "/r"),
        "A render of 1000000 \xC3\x97 12000 pixels makes POV-Ray grow to about 228 GB of memory, and this computer "
        "has no word of its free memory. POV-Ray also keeps the state of the render in a file of about 243 GB in /r, "
        "whose free room is not known.\n\nRender it anyway?");
}

TEST(RenderRoom, BytesReadAsAFileManagerShowsThem)
{
    struct Case {
        uint64 bytes;
        const char* text;
    };
    // Units go up by 1000, not 1024: 999 is still in bytes and 1000 is 1.0 kB. Small amounts of a
    // unit keep one decimal, as in 19.7 GB, while those with three digits have none, as in 243 GB.
    const Case cases[] = {
        { 0, "0 bytes" }, { 999, "999 bytes" }, { 1000, "1.0 kB" }, { 730'000'000, "730 MB" },
        { 19'700'000'000, "19.7 GB" }, { 243'000'000'000, "243 GB" },
        { 1'500'000'000'000, "1.5 TB" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(RenderRoom::Bytes(test.bytes), test.text) << test.bytes;
}
