// The store in memory: what the constructor leaves, the frame's whole-pixel
// view, and the setters and getters the windows use. No settings file is
// involved here.
#include "settings/RDPrefs.h"
#include "settings/RDStrings.h"

#include "SettingsFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using settings_testing::Captured;
using settings_testing::SettingsFolder;

TEST(RDPrefs, StartsEmptyAndTouchesNoFile)
{
    // Declared before the store, so that the constructor already runs with the redirected
    // environment.
    SettingsFolder folder;
    RDPrefs prefs;
    EXPECT_EQ(prefs.windowFrame, BRect(0, 0, -1, -1));
    EXPECT_STREQ(prefs.GetOpenDirectory(), "");
    EXPECT_EQ(prefs.GetPovFile(0), nullptr);
    EXPECT_FALSE(testing_support::Exists(folder.ConfigFolder())) << "not even the settings folder is made";
}

TEST(RDPrefs, FrameGettersTruncateTowardZero)
{
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr int32 Max = std::numeric_limits<int32>::max();
    constexpr int32 Min = std::numeric_limits<int32>::min();
    struct Case {
        BRect frame;
        int32 x, y, width, height;
    };
    // Width and height truncate the difference of the edges, not the edges themselves: 300.75 -
    // (-10.5) is 311.25 and gives 311, where truncated edges would give 310. In the third row -1.8
    // - (-0.9) is about -0.9 and gives 0, where rounding down would give -1. A NaN edge makes the
    // difference NaN as well, which reads as 0.
    const Case cases[] = {
        { BRect(-10.5f, 20.25f, 300.75f, 200), -10, 20, 311, 179 },
        { BRect(50, 50, 350, 225), 50, 50, 300, 175 },
        { BRect(-0.9f, 0.9f, -1.8f, 1.7f), 0, 0, 0, 0 },
        { BRect(-3.5f, -7.99f, -1.0f, -8.5f), -3, -7, 2, 0 },
        // Nothing the window system gives, but the frame is public: such a
        // frame saturates instead of making the conversion undefined.
        { BRect(1e10f, -1e10f, NaN, 0), Max, Min, 0, Max },
        { BRect(NaN, 0, 1, std::numeric_limits<float>::infinity()), 0, 0, 0, Max },
    };
    for (const Case& c : cases) {
        RDPrefs prefs;
        prefs.windowFrame = c.frame;
        SCOPED_TRACE(testing::Message() << c.frame.left << ", " << c.frame.top << ", " << c.frame.right << ", "
                                        << c.frame.bottom);
        EXPECT_EQ(prefs.GetXPos(), c.x);
        EXPECT_EQ(prefs.GetYPos(), c.y);
        EXPECT_EQ(prefs.GetWidth(), c.width);
        EXPECT_EQ(prefs.GetHeight(), c.height);
    }
}

TEST(RDPrefs, MovingAnEdgeLeavesTheOppositeOne)
{
    RDPrefs prefs;
    prefs.windowFrame = BRect(10, 20, 110, 220);
    // Only the left edge moves, so the width shrinks from 100 to 80 instead of the frame sliding
    // along.
    prefs.SetXPos(30);
    prefs.SetYPos(-5);
    EXPECT_EQ(prefs.windowFrame, BRect(30, -5, 110, 220));
    // The size setters follow the same rule as the getters, so a size
    // given is the size read back.
    prefs.SetWidth(640);
    // The right edge becomes 30 + 640 = 670 and the bottom -5 + 480 = 475, with no extra pixel
    // added or taken off.
    prefs.SetHeight(480);
    EXPECT_EQ(prefs.windowFrame, BRect(30, -5, 670, 475));
    EXPECT_EQ(prefs.GetWidth(), 640);
    EXPECT_EQ(prefs.GetHeight(), 480);
}

TEST(RDPrefs, LanguageOneIsFrenchAndEveryOtherEnglish)
{
    RDPrefs prefs;
    // An unknown number is kept as given, even though it selects English. Starting with 1 makes
    // the following 0 prove the switch back from French, and ending on 2 leaves the shared
    // StringsRsrc on English for later tests.
    for (int32 language : { 1, 0, 7, -1, 2 }) {
        prefs.SetLanguage(language);
        EXPECT_EQ(prefs.GetLanguage(), language);
        EXPECT_EQ(StringsRsrc, language == 1 ? &FrenchStrings : &EnglishStrings) << language;
    }
    // Both tables are empty here, so their contents could not tell them apart; that is why the
    // loop compares addresses.
    EXPECT_TRUE(EnglishStrings.empty());
    EXPECT_TRUE(FrenchStrings.empty());
}

TEST(RDPrefs, OpenDirectoryIsCutTo255Characters)
{
    RDPrefs prefs;
    // The slash and 254 letters make exactly 255 characters, the longest path that is kept whole.
    std::string exact = "/" + std::string(254, 'e');
    prefs.SetOpenDirectory(exact.c_str());
    EXPECT_EQ(prefs.GetOpenDirectory(), exact);

    // At 300 characters this path loses its last 45.
    std::string longer = "/" + std::string(299, 'l');
    prefs.SetOpenDirectory(longer.c_str());
    EXPECT_EQ(prefs.GetOpenDirectory(), longer.substr(0, 255));

    prefs.SetOpenDirectory("/home/me/scenes");
    prefs.SetOpenDirectory(nullptr);
    EXPECT_STREQ(prefs.GetOpenDirectory(), "/home/me/scenes") << "a null path changes nothing";
}

TEST(RDPrefs, RecentScenesAreNewestFirstWithoutLimitOrDuplicateTest)
{
    RDPrefs prefs;
    auto output = Captured([&] {
        for (int i = 0; i < 12; ++i)
            prefs.SetPovFile(("/scenes/s" + std::to_string(i) + ".pov").c_str());
        // Repeats the newest path. It is stored again rather than merged, which makes 13 entries,
        // at indexes 0 to 12.
        prefs.SetPovFile("/scenes/s11.pov");
    });
    std::string expected;
    for (int i = 0; i < 12; ++i)
        expected += "RDPrefs::SetPovFile : fileName=\"/scenes/s" + std::to_string(i) + ".pov\"";
    expected += "RDPrefs::SetPovFile : fileName=\"/scenes/s11.pov\"";
    EXPECT_EQ(output.out, expected) << "the trace has no line ends";

    EXPECT_STREQ(prefs.GetPovFile(0), "/scenes/s11.pov");
    EXPECT_STREQ(prefs.GetPovFile(1), "/scenes/s11.pov");
    EXPECT_STREQ(prefs.GetPovFile(12), "/scenes/s0.pov");
    // A null pointer marks both ends of the list, so a caller can count up from 0 until it gets
    // one.
    EXPECT_EQ(prefs.GetPovFile(13), nullptr);
    EXPECT_EQ(prefs.GetPovFile(-1), nullptr);
}

TEST(RDPrefs, TheStoreKeepsItsOwnCopyOfAScenePath)
{
    RDPrefs prefs;
    std::string path = "/scenes/glass.pov";
    Captured([&] { prefs.SetPovFile(path.c_str()); });
    // Overwrites the caller's string after the call. Had the store kept only the pointer, it would
    // now show the new text or point at freed memory.
    path.assign("/elsewhere/changed.pov");
    EXPECT_STREQ(prefs.GetPovFile(0), "/scenes/glass.pov");
}

TEST(RDPrefs, ANullScenePathIsIgnored)
{
    RDPrefs prefs;
    auto output = Captured([&] { prefs.SetPovFile(nullptr); });
    // The empty output shows that a null path is turned away before the trace line is printed.
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(prefs.GetPovFile(0), nullptr);
}

TEST(RDPrefs, SizesAreNewestFirstAndTraced)
{
    RDPrefs prefs;
    auto set = Captured([&] {
        prefs.SetSize(640, 480);
        // Sizes are not checked on the way in: a negative width and a zero height are stored and
        // come back at index 1.
        prefs.SetSize(-3, 0);
        prefs.SetSize(1920, 1080);
    });
    EXPECT_EQ(set.out,
        "RDPrefs::SetSize : width=640 height=480\n"
        "RDPrefs::SetSize : width=-3 height=0\n"
        "RDPrefs::SetSize : width=1920 height=1080\n");

    struct Case {
        int32 index;
        int32 width, height;
        const char* line;
    };
    // Three sizes are stored, so 3 is the first index past the end; 7 and -1 lie further outside
    // and get the same answer.
    const Case cases[] = {
        { 0, 1920, 1080, "RDPrefs::GetSize : index=0 width=1920 height=1080\n" },
        { 1, -3, 0, "RDPrefs::GetSize : index=1 width=-3 height=0\n" },
        { 2, 640, 480, "RDPrefs::GetSize : index=2 width=640 height=480\n" },
        { 7, 0, 0, "RDPrefs::GetSize : index=7 no size found\n" },
        { 3, 0, 0, "RDPrefs::GetSize : index=3 no size found\n" },
        { -1, 0, 0, "RDPrefs::GetSize : index=-1 no size found\n" },
    };
    for (const Case& c : cases) {
        // Starting from 99 shows that GetSize writes zeros itself when it finds nothing, rather
        // than leaving the caller's values alone.
        int32 width = 99;
        int32 height = 99;
        auto get = Captured([&] { prefs.GetSize(c.index, &width, &height); });
        EXPECT_EQ(width, c.width) << c.index;
        EXPECT_EQ(height, c.height) << c.index;
        EXPECT_EQ(get.out, c.line);
    }
    // The trace still carries both numbers, so the lookup does not depend on having somewhere to
    // store the result.
    auto unused = Captured([&] { prefs.GetSize(0, nullptr, nullptr); });
    EXPECT_EQ(unused.out, "RDPrefs::GetSize : index=0 width=1920 height=1080\n") << "null pointers are passed over";
}
