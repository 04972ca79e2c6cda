// The resources built into the program, read back through the kit as the
// rest of the program and the display read them.
#include "app/AppResources.h"
#include "app/Raydock.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/AppFileInfo.h"
#include "kit/storage/Resources.h"
#include "kit/translation/TranslationUtils.h"

#include "AboutTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using about_testing::AboutFixture;

namespace {

using AppResources = AboutFixture;

// A colour without its alpha, in red, green, blue order whatever the order in memory.
struct Pixel {
    uint8 red, green, blue;
};

// Reads a pixel of four bytes stored as blue, green, red, alpha. Rows are stepped by BytesPerRow,
// which may include padding: with rows of 1200 bytes, x = 2 and y = 1 start at byte 1208. The
// coordinates are not checked, so callers keep them inside the bitmap.
Pixel At(const BBitmap& bitmap, int x, int y)
{
    const auto* bits = static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
    return { bits[2], bits[1], bits[0] };
}

// Same position as in At, but the fourth byte of the pixel.
uint8 Alpha(const BBitmap& bitmap, int x, int y)
{
    return static_cast<const uint8*>(bitmap.Bits())[y * bitmap.BytesPerRow() + x * 4 + 3];
}

// The colour type in a PNG's header: 3 for a colour-mapped picture.
int PngColourType(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8*>(data);
    // The size is tested first because the comparisons read up to byte 15 and the result is byte
    // 25, so 26 bytes are needed. The header chunk's type stands at byte 12, after the eight
    // signature bytes and the four of the chunk's length.
    if (size < 26 || std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return -1;
    // Width and height fill bytes 16 to 23 and the bit depth byte 24, which puts the colour type
    // at 25.
    return bytes[25];
}

}

TEST_F(AppResources, SayWhatTheApplicationIsAndHowItLaunches)
{
    BAppFileInfo info;
    char signature[B_MIME_TYPE_LENGTH];
    ASSERT_EQ(info.GetSignature(signature), B_OK);
    EXPECT_STREQ(signature, "application/x-vnd.ZV-Raydock");
    {
        Raydock application;
        // The application object and the resource each give a signature, and changing only one of
        // them fails here.
        EXPECT_STREQ(application.Signature(), signature);
    }
    uint32 flags = 0;
    ASSERT_EQ(info.GetAppFlags(&flags), B_OK);
    // Compared as a whole, so an additional flag fails too.
    EXPECT_EQ(flags, static_cast<uint32>(B_MULTIPLE_LAUNCH));

    version_info version {};
    ASSERT_EQ(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
    EXPECT_EQ(version.major, 1u);
    EXPECT_EQ(version.middle, 0u);
    EXPECT_EQ(version.minor, 1u);
    EXPECT_EQ(version.variety, static_cast<uint32>(B_APPV_FINAL));
    EXPECT_EQ(version.internal, 0u);
    EXPECT_STREQ(version.short_info, "Scenecaster");
    EXPECT_NE(std::strstr(version.long_info, "Scenecaster"), nullptr) << version.long_info;

    char type[B_MIME_TYPE_LENGTH];
    ASSERT_EQ(info.GetType(type), B_OK);
    EXPECT_STREQ(type, "application/x-vnd.Be-elfexecutable");
    BMessage types('type');
    ASSERT_EQ(info.GetSupportedTypes(&types), B_OK);
    // The call succeeds and yields an empty message: the program declares no file types of its
    // own.
    EXPECT_TRUE(types.IsEmpty());
}

TEST_F(AppResources, HoldTheTwoColourMappedIconsOfId101)
{
    struct Icon {
        type_code type;
        icon_size size;
    };
    for (Icon icon : { Icon { B_LARGE_ICON_TYPE, B_LARGE_ICON }, Icon { B_MINI_ICON_TYPE, B_MINI_ICON } }) {
        size_t size = 0;
        const void* data = BResources().LoadResource(icon.type, 101, &size);
        ASSERT_NE(data, nullptr) << icon.size;
        EXPECT_EQ(PngColourType(data, size), 3) << icon.size;

        // A BRect includes both its edges, so an icon of 32 pixels spans 0 to 31.
        auto side = static_cast<float>(icon.size - 1);
        BBitmap bitmap(BRect(0, 0, side, side), B_RGBA32);
        ASSERT_EQ(BAppFileInfo().GetIcon(&bitmap, icon.size), B_OK) << icon.size;
        // A light ball on a dark tile: the middle is far lighter than the
        // tile left of the ball, and both are opaque.
        Pixel middle = At(bitmap, icon.size / 2, icon.size / 2);
        // For the 32-pixel icon this is x = 2, y = 16, and for the 16-pixel one x = 1, y = 8: just
        // inside the left edge at half height.
        Pixel tile = At(bitmap, icon.size / 16, icon.size / 2);
        EXPECT_GT(middle.blue, tile.blue + 60) << icon.size;
        EXPECT_GT(middle.green, tile.green + 60) << icon.size;
        EXPECT_EQ(Alpha(bitmap, icon.size / 2, icon.size / 2), 255) << icon.size;
        EXPECT_EQ(Alpha(bitmap, icon.size / 16, icon.size / 2), 255) << icon.size;
    }
}

TEST_F(AppResources, TheAboutPictureIsTheBannerOfTheWindowsSize)
{
    size_t byName = 0;
    size_t byId = 0;
    const void* named = BResources().LoadResource('JPEG', "RDAbout.jpg", &byName);
    // The same pointer, not merely equal bytes: the name and the number 1 lead to one resource.
    EXPECT_EQ(BResources().LoadResource('JPEG', 1, &byId), named);
    EXPECT_EQ(byId, byName);

    std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap('JPEG', "RDAbout.jpg"));
    ASSERT_NE(picture, nullptr);
    // With inclusive edges this is a picture of 300 by 184 pixels.
    EXPECT_EQ(picture->Bounds(), BRect(0, 0, 299, 183));
    // The upper half is a black band with the name and the rules in light
    // blue; the lower half is white throughout.
    long dark = 0;
    long lightBlue = 0;
    for (int y = 0; y < 92; ++y) {
        for (int x = 0; x < 300; ++x) {
            Pixel pixel = At(*picture, x, y);
            // JPEG does not keep colours exactly, so black is taken as anything below 40 in each
            // channel, and white further down as 245 or more.
            if (pixel.red < 40 && pixel.green < 40 && pixel.blue < 40)
                ++dark;
            else if (pixel.blue > 200 && pixel.green > 150 && pixel.red < pixel.blue - 60)
                ++lightBlue;
        }
    }
    // The band has 300 * 92 = 27600 pixels, of which more than 20700 must be dark. The rest leaves
    // room for the lettering and the rules.
    EXPECT_GT(dark, 300 * 92 * 3 / 4);
    EXPECT_GT(lightBlue, 2 * 250);  // at least the two rules
    int notWhite = 0;
    // Rows 92 to 94 belong to neither loop, which keeps the border between the halves out of both
    // counts.
    for (int y = 95; y < 184; ++y) {
        for (int x = 0; x < 300; ++x) {
            Pixel pixel = At(*picture, x, y);
            if (pixel.red < 245 || pixel.green < 245 || pixel.blue < 245)
                ++notWhite;
        }
    }
    EXPECT_EQ(notWhite, 0);
}
