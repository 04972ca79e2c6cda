// What an application's resources say of it, read through BAppFileInfo from
// tables of resources as an executable carries them.
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/AppFileInfo.h"
#include "kit/storage/Resources.h"

#include "InterfaceTesting.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

namespace {

// A PNG of side pixels, its left column red and the rest blue.
QByteArray Icon(int side)
{
    // Red in the first column only makes the picture uneven, so that swapped colour channels or
    // pixels read from the wrong place show in the first two pixels.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(qRgb(0, 0, 255));
    for (int y = 0; y < side; ++y)
        image.setPixel(0, y, qRgb(255, 0, 0));
    return interface_testing::PngOf(image);
}

// An array, not a pointer, so that sizeof counts the closing NUL: 26 letters make 27 bytes. A text
// resource without that NUL counts as bad data.
constexpr char kSignature[] = "application/x-vnd.kit-test";
constexpr uint32 kFlags = B_MULTIPLE_LAUNCH;
// One resource holds both versions, the application's first and the system's second. They differ
// in every number but the last of each can be told by its name too, so reading the wrong one
// shows.
constexpr version_info kVersions[2] = {
    { 2, 3, 4, B_APPV_BETA, 7, "Probe", "Probe 2.3.4, for the kit's tests" },
    { 9, 0, 0, B_APPV_FINAL, 0, "System", "" },
};
constexpr char kType[] = "application/x-vnd.Be-elfexecutable";
// Two texts in one array, 13 letters and 10, each with its NUL: sizeof gives 25, where strlen
// would stop at 13.
constexpr char kTypes[] = "text/x-povray\0text/plain";  // each with its NUL

}

TEST(AppFileInfo, ReadsWhatTheApplicationsResourcesSay)
{
    QByteArray large = Icon(32);
    QByteArray mini = Icon(16);
    // Each entry gives type, number, name, bytes and size. The entries only point at the bytes, so
    // the icons above must live as long as the table is read.
    const kit::ResourceEntry table[] = {
        { B_MIME_TYPE, 1, kit::kSignatureResource, kSignature, sizeof kSignature },
        { B_APP_FLAGS_TYPE, 1, kit::kLaunchFlagsResource, &kFlags, sizeof kFlags },
        { B_VERSION_INFO_TYPE, 1, kit::kVersionResource, kVersions, sizeof kVersions },
        { B_MIME_TYPE, 2, kit::kFileTypeResource, kType, sizeof kType },
        { B_MESSAGE_TYPE, 1, kit::kSupportedTypesResource, kTypes, sizeof kTypes },
        { B_LARGE_ICON_TYPE, 101, kit::kLargeIconResource, large.constData(), static_cast<size_t>(large.size()) },
        { B_MINI_ICON_TYPE, 101, kit::kMiniIconResource, mini.constData(), static_cast<size_t>(mini.size()) },
    };
    BAppFileInfo info(table, std::size(table));

    // Both text getters are handed a bare pointer without a size, so the buffer has to have the
    // full length of a MIME type.
    char text[B_MIME_TYPE_LENGTH];
    ASSERT_EQ(info.GetSignature(text), B_OK);
    EXPECT_STREQ(text, "application/x-vnd.kit-test");
    ASSERT_EQ(info.GetType(text), B_OK);
    EXPECT_STREQ(text, "application/x-vnd.Be-elfexecutable");
    uint32 flags = 0;
    ASSERT_EQ(info.GetAppFlags(&flags), B_OK);
    EXPECT_EQ(flags, static_cast<uint32>(B_MULTIPLE_LAUNCH));

    version_info version {};
    ASSERT_EQ(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
    EXPECT_EQ(version.major, 2u);
    EXPECT_EQ(version.middle, 3u);
    EXPECT_EQ(version.minor, 4u);
    EXPECT_EQ(version.variety, static_cast<uint32>(B_APPV_BETA));
    EXPECT_EQ(version.internal, 7u);
    EXPECT_STREQ(version.short_info, "Probe");
    EXPECT_STREQ(version.long_info, "Probe 2.3.4, for the kit's tests");
    // Reads into the structure that still holds the application's version, so 9 and "System" show
    // that it was filled anew.
    ASSERT_EQ(info.GetVersionInfo(&version, B_SYSTEM_VERSION_KIND), B_OK);
    EXPECT_EQ(version.major, 9u);
    EXPECT_STREQ(version.short_info, "System");

    // Starts with a field of its own to show that the getter empties the message before it adds
    // the types.
    BMessage types('old ');
    types.AddString("stale", "left from before");
    ASSERT_EQ(info.GetSupportedTypes(&types), B_OK);
    EXPECT_FALSE(types.HasField("stale"));
    int32 count = 0;
    types.GetInfo("types", nullptr, &count);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(types.FindString("types", 0), "text/x-povray");
    EXPECT_STREQ(types.FindString("types", 1), "text/plain");

    for (icon_size which : { B_LARGE_ICON, B_MINI_ICON }) {
        // The icon sizes are 32 and 16, and a BRect includes both its edges, so 0 to 31 makes 32
        // pixels.
        auto side = static_cast<float>(which - 1);
        BBitmap icon(BRect(0, 0, side, side), B_RGBA32);
        ASSERT_EQ(info.GetIcon(&icon, which), B_OK) << which;
        // With four bytes to a pixel, index 2 is the red of the first pixel, and 4 and 6 are the
        // blue and the red of the second.
        const auto* pixels = static_cast<const uint8*>(icon.Bits());
        // Blue, green, red, alpha: red at the left edge, blue beside it.
        EXPECT_EQ(pixels[2], 255) << which;
        EXPECT_EQ(pixels[4], 255) << which;
        EXPECT_EQ(pixels[6], 0) << which;
        // A bitmap of another size is refused and left alone.
        BBitmap wrong(BRect(0, 0, side + 1, side + 1), B_RGBA32);
        // A bitmap of the wrong size is the caller's mistake, B_BAD_VALUE, while a picture of the
        // wrong size in the resource is B_BAD_DATA.
        EXPECT_EQ(info.GetIcon(&wrong, which), B_BAD_VALUE) << which;
    }
}

TEST(AppFileInfo, MissingResourcesAreReportedAndTheOutputsLeftAlone)
{
    // Has the type and number of a signature but another name, so a lookup that ignored names
    // would find it.
    const kit::ResourceEntry table[] = {
        { B_MIME_TYPE, 1, "something else", kSignature, sizeof kSignature },
    };
    BAppFileInfo info(table, std::size(table));
    // A text and a number that no resource here holds, to show that a failed read writes nothing
    // to them.
    char text[B_MIME_TYPE_LENGTH] = "untouched";
    EXPECT_EQ(info.GetSignature(text), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(info.GetType(text), B_ENTRY_NOT_FOUND);
    EXPECT_STREQ(text, "untouched");
    uint32 flags = 42;
    EXPECT_EQ(info.GetAppFlags(&flags), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(flags, 42u);
    version_info version {};
    EXPECT_EQ(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_ENTRY_NOT_FOUND);
    BMessage types;
    EXPECT_EQ(info.GetSupportedTypes(&types), B_ENTRY_NOT_FOUND);
    // Has the right size for a large icon, so only the missing resource can make the call fail.
    BBitmap icon(BRect(0, 0, 31, 31), B_RGBA32);
    EXPECT_EQ(info.GetIcon(&icon, B_LARGE_ICON), B_ENTRY_NOT_FOUND);

    // An application that has a version but no system version.
    const kit::ResourceEntry versionOnly[] = {
        { B_VERSION_INFO_TYPE, 1, kit::kVersionResource, kVersions, sizeof kVersions[0] },
    };
    BAppFileInfo appOnly(versionOnly, std::size(versionOnly));
    EXPECT_EQ(appOnly.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
    // The resource ends just where the system version would begin, so that version is missing. One
    // that begins but does not end is bad data, as the next test shows.
    EXPECT_EQ(appOnly.GetVersionInfo(&version, B_SYSTEM_VERSION_KIND), B_ENTRY_NOT_FOUND);
}

TEST(AppFileInfo, ResourcesThatDoNotHoldWhatTheyShouldAreBadData)
{
    // Written to the brim: no room for the closing NUL of each text.
    version_info full;
    // Fills the numbers as well as the texts; only the texts matter here.
    std::memset(&full, 'x', sizeof full);
    // As many letters as the caller's buffer has bytes, then the NUL: ended properly, but one byte
    // too long to fit.
    std::vector<char> longSignature(B_MIME_TYPE_LENGTH, 'a');
    longSignature.push_back('\0');
    constexpr char unended[] = { 'a', 'b', 'c' };
    // The first type, "text/x", is ended and the second, "te", is not. One bad type makes the
    // whole list bad data.
    constexpr char unendedTypes[] = { 't', 'e', 'x', 't', '/', 'x', '\0', 't', 'e' };
    constexpr uint16 shortFlags = 1;
    constexpr char notAPicture[] = "not a picture";

    // The entry points at the locals above, so they must outlive the loop. The function lets each
    // case call its own getter, while the loop checks one and the same result.
    struct Case {
        const char* what;
        kit::ResourceEntry entry;
        std::function<status_t(const BAppFileInfo&)> read;
    };
    char text[B_MIME_TYPE_LENGTH];
    uint32 flags = 0;
    version_info version {};
    BMessage types;
    BBitmap icon(BRect(0, 0, 31, 31), B_RGBA32);
    BBitmap mini(BRect(0, 0, 15, 15), B_RGBA32);
    // A sound picture of 16 pixels, filed below as the large icon: it can be decoded, and its size
    // alone is wrong.
    QByteArray miniPicture = Icon(16);
    // The two short versions differ in where they stop. The first lacks the last byte of the
    // application's version; the second holds that one whole and lacks the last byte of the
    // system's.
    const Case cases[] = {
        { "signature without its NUL", { B_MIME_TYPE, 1, kit::kSignatureResource, unended, sizeof unended },
            [&](const BAppFileInfo& info) { return info.GetSignature(text); } },
        { "signature longer than a MIME type",
            { B_MIME_TYPE, 1, kit::kSignatureResource, longSignature.data(), longSignature.size() },
            [&](const BAppFileInfo& info) { return info.GetSignature(text); } },
        { "file type without its NUL", { B_MIME_TYPE, 2, kit::kFileTypeResource, unended, sizeof unended },
            [&](const BAppFileInfo& info) { return info.GetType(text); } },
        { "flags of two bytes", { B_APP_FLAGS_TYPE, 1, kit::kLaunchFlagsResource, &shortFlags, sizeof shortFlags },
            [&](const BAppFileInfo& info) { return info.GetAppFlags(&flags); } },
        { "version cut short", { B_VERSION_INFO_TYPE, 1, kit::kVersionResource, &full, sizeof full - 1 },
            [&](const BAppFileInfo& info) { return info.GetVersionInfo(&version, B_APP_VERSION_KIND); } },
        { "system version cut short", { B_VERSION_INFO_TYPE, 1, kit::kVersionResource, kVersions, sizeof kVersions - 1 },
            [&](const BAppFileInfo& info) { return info.GetVersionInfo(&version, B_SYSTEM_VERSION_KIND); } },
        { "last type without its NUL",
            { B_MESSAGE_TYPE, 1, kit::kSupportedTypesResource, unendedTypes, sizeof unendedTypes },
            [&](const BAppFileInfo& info) { return info.GetSupportedTypes(&types); } },
        { "icon that is no picture",
            { B_LARGE_ICON_TYPE, 101, kit::kLargeIconResource, notAPicture, sizeof notAPicture },
            [&](const BAppFileInfo& info) { return info.GetIcon(&icon, B_LARGE_ICON); } },
        { "large icon of 16 pixels",
            { B_LARGE_ICON_TYPE, 101, kit::kLargeIconResource, miniPicture.constData(),
                static_cast<size_t>(miniPicture.size()) },
            [&](const BAppFileInfo& info) { return info.GetIcon(&icon, B_LARGE_ICON); } },
    };
    for (const Case& test : cases) {
        // The single entry serves as a table of one, so nothing else can answer the call.
        BAppFileInfo info(&test.entry, 1);
        EXPECT_EQ(test.read(info), B_BAD_DATA) << test.what;
    }

    // A version written to the brim still gives texts that end.
    const kit::ResourceEntry brim[] = { { B_VERSION_INFO_TYPE, 1, kit::kVersionResource, &full, sizeof full } };
    ASSERT_EQ(BAppFileInfo(brim, 1).GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
    // The last byte of the field gives way to the NUL and all the letters before it are kept.
    EXPECT_EQ(std::strlen(version.short_info), sizeof version.short_info - 1);
    EXPECT_EQ(std::strlen(version.long_info), sizeof version.long_info - 1);
}

TEST(AppFileInfo, ReadsTheResourcesBuiltIntoTheExecutable)
{
    // What the executable registers stays for the process; this table says
    // only what no other test here looks for.
    static constexpr char kBuiltInType[] = "application/x-vnd.kit-built-in";
    // Static, as the registered table is still there when this test has returned.
    static const kit::ResourceEntry table[] = {
        { B_MIME_TYPE, 2, kit::kFileTypeResource, kBuiltInType, sizeof kBuiltInType },
    };
    kit::RegisterResources(table, std::size(table));
    char text[B_MIME_TYPE_LENGTH];
    // Made without a table, the object reads what the executable has registered.
    ASSERT_EQ(BAppFileInfo().GetType(text), B_OK);
    EXPECT_STREQ(text, "application/x-vnd.kit-built-in");
}
