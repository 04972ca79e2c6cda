// Read and Write against the settings file itself. Every value is set up and
// checked with the system's own extended attribute calls, past the kit, so a
// fault shared by the kit's reader and writer cannot hide.
#include "kit/storage/AttributeStore.h"
#include "settings/RDPrefs.h"
#include "settings/RDStrings.h"

#include "SettingsFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <map>
#include <sys/stat.h>

using settings_testing::Bytes;
using settings_testing::FloatBytes;
using settings_testing::Captured;
using settings_testing::Int32Bytes;
using settings_testing::SizeBytes;
using settings_testing::Int32Of;
using settings_testing::SettingsFolder;
using settings_testing::TextBytes;
using settings_testing::TextOf;

namespace {

// What the More panel offers before anything was chosen in it.
void ExpectThePanelsDefaults(const MoreChoices& more)
{
    EXPECT_FALSE(more.panelShown);
    EXPECT_EQ(more.imageType, 0);
    EXPECT_FALSE(more.alpha);
    EXPECT_EQ(more.outputFolder, "");
    EXPECT_EQ(more.threads, 0);
    // Minus one means that no frame was chosen. Zero cannot stand for that, because it is a frame
    // number of its own, which another test saves and reads back.
    EXPECT_EQ(more.firstFrame, -1);
    EXPECT_EQ(more.lastFrame, -1);
    EXPECT_EQ(more.povRayOptions, "");
}

// A settings folder holding a settings file with the given attributes.
class PrefsFile : public testing::Test {
protected:
    // Each call starts again from an empty file, so a test can call it once per case in a loop and
    // no attribute of one case reaches the next. When setting an attribute fails, ASSERT_TRUE
    // returns from this method only: the failure is recorded and the calling test goes on.
    void Given(const std::map<std::string, Bytes>& attributes)
    {
        // The result is ignored on purpose: from the second call in a test onwards the folder
        // exists and mkdir fails with EEXIST, which does no harm.
        mkdir(folder.ConfigFolder().c_str(), 0700);
        // This also takes away what the kit keeps beside the file. A value too large for the file
        // system's attribute space lives there, and would otherwise come back in the next case.
        folder.RemoveSettingsFile();
        // Extended attributes belong to an existing file, so the empty file has to be made before
        // the loop sets them.
        testing_support::WriteFile(folder.SettingsFile(), "");
        for (const auto& [name, value] : attributes)
            ASSERT_TRUE(folder.SetAttribute(name, value)) << name;
    }

    // A store read from the file, as the application makes it at start.
    std::unique_ptr<RDPrefs> ReadStore()
    {
        auto prefs = std::make_unique<RDPrefs>();
        prefs->Read();
        return prefs;
    }

    // Plays one whole run of the application: read the file, change the store through during,
    // write it back. Without an argument it is a bare round trip, which shows what Write makes of
    // the values Read took in.
    void ReadAndWrite(const std::function<void(RDPrefs&)>& during = {})
    {
        auto prefs = ReadStore();
        // Calling an empty std::function throws std::bad_function_call, hence the test. The
        // setters run inside Captured so that whatever the store prints stays out of the test's
        // own output.
        if (during)
            Captured([&] { during(*prefs); });
        prefs->Write();
    }

    // Walks the list until GetPovFile answers null, which marks its end. The texts are copied into
    // strings, so the result can outlive the store it came from.
    std::vector<std::string> Scenes(const RDPrefs& prefs)
    {
        std::vector<std::string> scenes;
        for (int32 i = 0; prefs.GetPovFile(i) != nullptr; ++i)
            scenes.emplace_back(prefs.GetPovFile(i));
        return scenes;
    }

    // Asks for ten sizes, twice as many as are saved, so indexes past the end are tried too. Both
    // numbers start at 0 and a pair still 0 by 0 counts as no size; a stored record of 0 by 0
    // would therefore not show up here. Captured swallows the trace the store prints for each
    // size.
    std::vector<std::pair<int32, int32>> Sizes(RDPrefs& prefs)
    {
        std::vector<std::pair<int32, int32>> sizes;
        Captured([&] {
            for (int32 i = 0; i < 10; ++i) {
                int32 width = 0;
                int32 height = 0;
                prefs.GetSize(i, &width, &height);
                if (width != 0 || height != 0)
                    sizes.emplace_back(width, height);
            }
        });
        return sizes;
    }

    // True when a name begins with stem. Calling rfind with position 0 compares at the start only,
    // so "size" finds "size0" but not "rendersize", which the render choices use.
    bool HasNumbered(const std::string& stem)
    {
        auto names = folder.AttributeNames();
        return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return name.rfind(stem, 0) == 0; });
    }

    // The test framework builds a new fixture for each test, so every test gets a folder of its
    // own and no settings carry over from one test to another.
    SettingsFolder folder;
};

// Unlike TextBytes this adds no terminating NUL, so it serves for texts without an end as well as
// for numbers of a wrong length.
Bytes Repeated(char c, size_t count)
{
    // The parentheses matter: with braces the vector would take the two arguments as its elements
    // instead of as a count and a value.
    return Bytes(count, static_cast<uint8_t>(c));
}

}

// Given is not called here, so Read meets no settings file. It has to create an empty one without
// printing anything, and the defaults reach the attributes only when Write runs.
TEST_F(PrefsFile, WithoutAFileReadCreatesItAndWriteSavesTheDefaults)
{
    std::unique_ptr<RDPrefs> prefs;
    auto output = Captured([&] { prefs = ReadStore(); });
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(output.out, "");
    ASSERT_TRUE(testing_support::Exists(folder.SettingsFile()));
    EXPECT_EQ(testing_support::ReadFile(folder.SettingsFile()), "");

    // The right and bottom edges come from position plus size: 50 + 300 = 350 and 50 + 175 = 225.
    // The getters below give the same frame back as position and size.
    EXPECT_EQ(prefs->windowFrame, BRect(50, 50, 350, 225));
    EXPECT_EQ(prefs->GetXPos(), 50);
    EXPECT_EQ(prefs->GetYPos(), 50);
    EXPECT_EQ(prefs->GetWidth(), 300);
    EXPECT_EQ(prefs->GetHeight(), 175);
    EXPECT_EQ(prefs->GetOpenDirectory(), folder.HomeFolder());
    EXPECT_EQ(prefs->GetLanguage(), 0);
    EXPECT_EQ(StringsRsrc, &EnglishStrings);
    EXPECT_TRUE(Scenes(*prefs).empty());
    EXPECT_TRUE(Sizes(*prefs).empty());

    prefs->Write();
    EXPECT_EQ(Int32Of(folder.Attribute("xpos")), 50);
    EXPECT_EQ(Int32Of(folder.Attribute("ypos")), 50);
    EXPECT_EQ(Int32Of(folder.Attribute("width")), 300);
    EXPECT_EQ(Int32Of(folder.Attribute("height")), 175);
    EXPECT_EQ(Int32Of(folder.Attribute("language")), 0);
    EXPECT_EQ(folder.Attribute("opendir"), TextBytes(folder.HomeFolder()));
    // Empty lists leave no trace in the file: there is no prev0 or size0 holding an empty value.
    EXPECT_FALSE(HasNumbered("prev"));
    EXPECT_FALSE(HasNumbered("size"));
    EXPECT_EQ(testing_support::ReadFile(folder.SettingsFile()), "");
}

TEST_F(PrefsFile, EverythingSurvivesFromOneRunToTheNext)
{
    {
        auto prefs = ReadStore();
        prefs->windowFrame = BRect(120, 80, 760, 560);
        Captured([&] {
            prefs->SetLanguage(1);
            prefs->SetOpenDirectory("/home/me/scenes");
            prefs->SetPovFile("/home/me/scenes/glass.pov");
            prefs->SetPovFile("/home/me/scenes/chess.pov");
            prefs->SetSize(1024, 768);
            prefs->SetSize(1920, 1080);
        });
        prefs->Write();
    }
    // The store that was written is gone by now, so the frame, the folder and the lists of this
    // one can only have come from the file.
    auto prefs = ReadStore();
    EXPECT_EQ(prefs->windowFrame, BRect(120, 80, 760, 560));
    EXPECT_EQ(prefs->GetLanguage(), 1);
    EXPECT_EQ(StringsRsrc, &FrenchStrings);
    EXPECT_STREQ(prefs->GetOpenDirectory(), "/home/me/scenes");
    // Both lists run from newest to oldest: chess.pov was set after glass.pov and stands first,
    // and so does 1920 by 1080.
    EXPECT_EQ(Scenes(*prefs), (std::vector<std::string> { "/home/me/scenes/chess.pov", "/home/me/scenes/glass.pov" }));
    EXPECT_EQ(Sizes(*prefs), (std::vector<std::pair<int32, int32>> { { 1920, 1080 }, { 1024, 768 } }));
}

TEST_F(PrefsFile, AttributesCarryTheirTypesAndExactBytes)
{
    ReadAndWrite([](RDPrefs& prefs) {
        // Fractions and a negative edge are chosen so that the way floats become int32 shows in
        // the saved numbers.
        prefs.windowFrame = BRect(-10.5f, 20.25f, 300.75f, 200);
        prefs.SetLanguage(7);
        prefs.SetOpenDirectory("/home/me");
        prefs.SetPovFile("/home/me/a.pov");
        // Four different bytes in the width reveal the byte order, and the negative height shows
        // that the sign is kept and that SetSize stores the number as given.
        prefs.SetSize(0x01020304, -2);
    });
    // The numbers are cut towards zero: -10.5 gives -10, where rounding down would give -11. The
    // size is worked out on the floats first and cut afterwards: 300.75 + 10.5 = 311.25 gives 311,
    // and 200 - 20.25 = 179.75 gives 179, where rounding would give 180.
    EXPECT_EQ(folder.Attribute("xpos"), Int32Bytes(-10));
    EXPECT_EQ(folder.Attribute("ypos"), Int32Bytes(20));
    EXPECT_EQ(folder.Attribute("width"), Int32Bytes(311));
    EXPECT_EQ(folder.Attribute("height"), Int32Bytes(179));
    EXPECT_EQ(folder.Attribute("language"), Int32Bytes(7));
    EXPECT_EQ(folder.Attribute("opendir"), TextBytes("/home/me"));
    EXPECT_EQ(folder.Attribute("prev0"), TextBytes("/home/me/a.pov"));
    EXPECT_EQ(folder.Attribute("size0"), (Bytes { 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF }));

    // Linux extended attributes have no type, so the kit records the types in an attribute of its
    // own. Decoding that table is the way to see which type each value was written with.
    auto table = folder.Attribute(kit::AttributeStore::TypesAttribute);
    ASSERT_TRUE(table);
    std::map<std::string, type_code> types;
    for (const auto& [name, type] : kit::DecodeTypes(*table))
        types[name] = type;
    // A name missing from the table makes operator[] insert type 0, which equals none of the
    // expected constants, so a forgotten entry fails here as well.
    for (const char* name : { "xpos", "ypos", "width", "height", "language" })
        EXPECT_EQ(types[name], B_INT32_TYPE) << name;
    EXPECT_EQ(types["opendir"], B_STRING_TYPE);
    EXPECT_EQ(types["prev0"], B_STRING_TYPE);
    EXPECT_EQ(types["size0"], B_RAW_TYPE);
}

TEST_F(PrefsFile, ANumberOfAnyOtherLengthThanFourTakesItsDefault)
{
    struct Default {
        const char* name;
        int32 value;
    };
    // The order has to match that of the read array below, because an entry's position in one is
    // used as the index into the other.
    const Default defaults[] = { { "xpos", 50 }, { "ypos", 50 }, { "width", 300 }, { "height", 175 }, { "language", 0 } };
    for (const Default& number : defaults) {
        // The lengths lie on both sides of four, with none and very many as extremes. The filling
        // byte 0x7f makes a partial read visible: two bytes would give 32639 and the first four of
        // a longer value 2139062143, neither of which is a default.
        for (size_t length : { 0u, 2u, 3u, 5u, 8u, 4096u }) {
            SCOPED_TRACE(testing::Message() << number.name << " of " << length << " bytes");
            Given({ { number.name, Repeated('\x7f', length) } });
            auto prefs = ReadStore();
            int32 read[] = { prefs->GetXPos(), prefs->GetYPos(), prefs->GetWidth(), prefs->GetHeight(),
                prefs->GetLanguage() };
            // The pointer difference is the index of the current entry. It works because number is
            // a reference into the array; a copy would have an unrelated address.
            EXPECT_EQ(read[&number - defaults], number.value);
        }
    }
}

TEST_F(PrefsFile, FrameIsPositionAndSizeSummedAsInt32)
{
    struct Case {
        int32 x, y, width, height;
        BRect frame;
    };
    constexpr int32 Max = std::numeric_limits<int32>::max();
    constexpr int32 Min = std::numeric_limits<int32>::min();
    // In the first case the right edge is -7 + 20 = 13 and the bottom 12 + 300 = 312. A negative
    // width is not refused: 100 - 50 puts the right edge at 50, left of the left edge. In the
    // last, Max + 1 becomes Min and Min - 1 becomes Max.
    const Case cases[] = {
        { -7, 12, 20, 300, BRect(-7, 12, 13, 312) },
        { 100, 100, -50, 0, BRect(100, 100, 50, 100) },
        // Damaged numbers wrap around as int32 do instead of overflowing.
        { Max, Min, 1, -1, BRect(static_cast<float>(Max), static_cast<float>(Min), static_cast<float>(Min),
                               static_cast<float>(Max)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.width << ", " << c.height);
        Given({ { "xpos", Int32Bytes(c.x) }, { "ypos", Int32Bytes(c.y) }, { "width", Int32Bytes(c.width) },
            { "height", Int32Bytes(c.height) } });
        // The temporary store lives until the end of the full expression, so its frame can still
        // be compared here.
        EXPECT_EQ(ReadStore()->windowFrame, c.frame);
    }
}

TEST_F(PrefsFile, LanguageIsKeptWhateverItsValue)
{
    // Only 1 selects French; 7 and -3 have no strings of their own and show English, yet are
    // written back unchanged. Having 0 follow 1 proves that a later Read switches the strings
    // back, since StringsRsrc is global and outlives each store.
    for (int32 language : { 7, 1, 0, -3 }) {
        Given({ { "language", Int32Bytes(language) } });
        ReadAndWrite();
        EXPECT_EQ(StringsRsrc, language == 1 ? &FrenchStrings : &EnglishStrings) << language;
        EXPECT_EQ(Int32Of(folder.Attribute("language")), language);
    }
}

TEST_F(PrefsFile, TextsAreEndedAndCutWithinTheirBuffers)
{
    Bytes noEnd = { '/', 'a', 'b', 'c' };
    Bytes inner = { '/', 'a', 0, 'j', 'u', 'n', 'k', 0 };
    struct Case {
        const char* what;
        Bytes value;
        std::string folder;
        std::string scene;
    };
    // The folder holds 255 characters and a scene 511, each with a NUL after it. The 255 character
    // text takes 256 bytes and fits both; the 511 character one takes 512, so the scene keeps it
    // whole while the folder is cut to 255.
    const Case cases[] = {
        { "no NUL", noEnd, "/abc", "/abc" },
        { "a NUL inside", inner, "/a", "/a" },
        { "10 KB without NUL", Repeated('d', 10240), std::string(255, 'd'), std::string(511, 'd') },
        { "exactly full", TextBytes(std::string(255, 'f')), std::string(255, 'f'), std::string(255, 'f') },
        { "one past full", TextBytes(std::string(511, 'g')), std::string(255, 'g'), std::string(511, 'g') },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Given({ { "opendir", c.value }, { "prev0", c.value } });
        auto prefs = ReadStore();
        EXPECT_EQ(prefs->GetOpenDirectory(), c.folder);
        ASSERT_NE(prefs->GetPovFile(0), nullptr);
        EXPECT_EQ(prefs->GetPovFile(0), c.scene);
        prefs->Write();
        // TextOf gives nothing unless the bytes end in a NUL, so this also proves that a cut text
        // is saved with its end. It takes everything before the final NUL, so "junk" left behind
        // the inner NUL would show as a difference.
        EXPECT_EQ(TextOf(folder.Attribute("opendir")), c.folder);
        EXPECT_EQ(TextOf(folder.Attribute("prev0")), c.scene);
    }
}

TEST_F(PrefsFile, AnEmptyFolderStaysEmptyAndAMissingOneIsHome)
{
    // The attribute exists with no bytes, which is a value in its own right. Only a missing
    // attribute, as in the next case, brings in the home folder.
    Given({ { "opendir", {} } });
    EXPECT_STREQ(ReadStore()->GetOpenDirectory(), "");

    Given({});
    EXPECT_EQ(ReadStore()->GetOpenDirectory(), folder.HomeFolder());

    // A home folder longer than the buffer is cut like any text.
    std::string home = "/" + std::string(300, 'h');
    setenv("HOME", home.c_str(), 1);
    // The path has 301 characters, of which the slash and 254 letters remain. HOME was changed
    // after the earlier stores were made, so this also shows that it is looked up again for a new
    // store.
    EXPECT_EQ(ReadStore()->GetOpenDirectory(), home.substr(0, 255));
}

TEST_F(PrefsFile, RecentScenesEndAtTheFirstMissingNumberAndComeBackLater)
{
    // The missing prev3 is the point: reading stops there, so four.pov is in the file but not in
    // the list.
    Given({ { "prev0", TextBytes("/s/zero.pov") }, { "prev1", TextBytes("/s/one.pov") },
        { "prev2", TextBytes("/s/two.pov") }, { "prev4", TextBytes("/s/four.pov") } });
    // Three scenes were read and one is added, so Write fills prev0 to prev3 and closes the gap.
    // It does not touch prev4, which is why the next Read runs on into four.pov.
    ReadAndWrite([this](RDPrefs& prefs) {
        EXPECT_EQ(Scenes(prefs), (std::vector<std::string> { "/s/zero.pov", "/s/one.pov", "/s/two.pov" }));
        prefs.SetPovFile("/s/new.pov");
    });
    EXPECT_EQ(TextOf(folder.Attribute("prev0")), "/s/new.pov");
    EXPECT_EQ(TextOf(folder.Attribute("prev1")), "/s/zero.pov");
    EXPECT_EQ(TextOf(folder.Attribute("prev2")), "/s/one.pov");
    EXPECT_EQ(TextOf(folder.Attribute("prev3")), "/s/two.pov");
    EXPECT_EQ(TextOf(folder.Attribute("prev4")), "/s/four.pov") << "no attribute is ever removed";

    EXPECT_EQ(Scenes(*ReadStore()),
        (std::vector<std::string> { "/s/new.pov", "/s/zero.pov", "/s/one.pov", "/s/two.pov", "/s/four.pov" }));
}

TEST_F(PrefsFile, AnEmptyFirstSceneMeansNoRecentScenes)
{
    // An attribute without bytes ends the list just as a missing one does, so prev1 and prev2 are
    // not reached.
    Given({ { "prev0", {} }, { "prev1", TextBytes("/s/one.pov") }, { "prev2", TextBytes("/s/two.pov") } });
    EXPECT_TRUE(Scenes(*ReadStore()).empty());
}

TEST_F(PrefsFile, TheTenNewestScenesAreSavedAndReadBack)
{
    std::map<std::string, Bytes> eleven;
    for (int i = 0; i <= 10; ++i)
        eleven["prev" + std::to_string(i)] = TextBytes("/old/" + std::to_string(i));
    Given(eleven);
    EXPECT_EQ(Scenes(*ReadStore()).size(), 10u) << "prev10 is never read";

    Given({});
    // Twelve scenes are two more than the list holds, so the two set first, 0 and 1, drop out.
    ReadAndWrite([](RDPrefs& prefs) {
        for (int i = 0; i < 12; ++i)
            prefs.SetPovFile(("/s/" + std::to_string(i) + ".pov").c_str());
    });
    // The newest comes first: prev0 holds 11.pov and prev9 holds 2.pov.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(TextOf(folder.Attribute("prev" + std::to_string(k))), "/s/" + std::to_string(11 - k) + ".pov");
    EXPECT_FALSE(folder.Attribute("prev10"));
    EXPECT_FALSE(folder.Attribute("prev11"));
}

TEST_F(PrefsFile, TheSameSceneTwiceIsSavedTwice)
{
    // Setting a scene adds an entry without looking for an equal one, so a repeated path uses up
    // two of the ten places.
    ReadAndWrite([](RDPrefs& prefs) {
        prefs.SetPovFile("/s/glass.pov");
        prefs.SetPovFile("/s/glass.pov");
    });
    EXPECT_EQ(TextOf(folder.Attribute("prev0")), "/s/glass.pov");
    EXPECT_EQ(TextOf(folder.Attribute("prev1")), "/s/glass.pov");
    EXPECT_FALSE(folder.Attribute("prev2"));
}

TEST_F(PrefsFile, TheFiveNewestSizesAreSaved)
{
    ReadAndWrite([](RDPrefs& prefs) {
        for (int32 i = 1; i <= 6; ++i)
            prefs.SetSize(i * 100, i * 10);
    });
    // Of the six sizes the first, 100 by 10, drops out. With k = 0 the record is 600 by 60, with k
    // = 4 it is 200 by 20, each as width and then height.
    for (int32 k = 0; k < 5; ++k) {
        Bytes expected = Int32Bytes((6 - k) * 100);
        Bytes height = Int32Bytes((6 - k) * 10);
        expected.insert(expected.end(), height.begin(), height.end());
        EXPECT_EQ(folder.Attribute("size" + std::to_string(k)), expected) << k;
    }
    EXPECT_FALSE(folder.Attribute("size5"));
}

TEST_F(PrefsFile, ASizeOfAnyLengthYieldsARecordWhoseUncoveredBytesAreZero)
{
    const Bytes pattern = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    for (size_t length = 1; length <= pattern.size(); ++length) {
        SCOPED_TRACE(testing::Message() << length << " bytes");
        Bytes value(pattern.begin(), pattern.begin() + static_cast<ptrdiff_t>(length));
        Bytes record = value;
        // Works both ways: a short value is filled up with zeros and the ninth byte of the longest
        // is dropped. Three bytes 1, 2, 3 thus stand for a width of 0x030201, or 197121, and a
        // height of 0. The chosen render size is stricter and takes exactly eight bytes.
        record.resize(8, 0);
        Given({ { "size0", value } });
        ReadAndWrite();
        EXPECT_EQ(folder.Attribute("size0"), record);
    }
    Given({ { "size0", {} }, { "size1", Int32Bytes(1) } });
    auto prefs = ReadStore();
    EXPECT_TRUE(Sizes(*prefs).empty()) << "an empty size0 ends the list";
}

TEST_F(PrefsFile, SizesEndAtTheFirstMissingNumber)
{
    Bytes size = { 0x80, 2, 0, 0, 0xE0, 1, 0, 0 };  // 640 by 480
    // With size2 missing, size3 is not reached. The two equal records both stay, since sizes are
    // not merged either.
    Given({ { "size0", size }, { "size1", size }, { "size3", size } });
    auto prefs = ReadStore();
    EXPECT_EQ(Sizes(*prefs), (std::vector<std::pair<int32, int32>> { { 640, 480 }, { 640, 480 } }));
}

TEST_F(PrefsFile, WriteEmptiesTheDataPartAndKeepsTheAttributes)
{
    Given({ { "prev0", TextBytes("/s/kept.pov") }, { "other", TextBytes("someone else's") } });
    // This has to follow Given, which makes the file anew and empty. The attribute "other" is a
    // name the store does not know, and Write has to leave it alone.
    testing_support::WriteFile(folder.SettingsFile(), "stray data");
    ReadAndWrite();
    EXPECT_EQ(testing_support::ReadFile(folder.SettingsFile()), "");
    EXPECT_EQ(TextOf(folder.Attribute("prev0")), "/s/kept.pov");
    EXPECT_EQ(TextOf(folder.Attribute("other")), "someone else's");
}

namespace {

// The render choices as the store holds them.
struct Choices {
    int32 quality;
    float antiAlias;
    bool display;
    std::optional<std::pair<int32, int32>> size;

    // Compares all four members, so one expectation covers every choice. Floats are compared
    // exactly, which suits a value stored as its own bytes; a NaN equals nothing, itself included,
    // so one that got through would fail the comparison.
    bool operator==(const Choices&) const = default;
};

Choices ChoicesOf(const RDPrefs& prefs)
{
    const RenderChoices& choices = prefs.render;
    std::optional<std::pair<int32, int32>> size;
    if (choices.renderSize)
        size = std::pair(choices.renderSize->width, choices.renderSize->height);
    return { choices.quality, choices.antiAlias, choices.display, size };
}

// Also the expected result wherever a stored choice is refused, since a damaged value falls back
// to its default.
const Choices FirstStart { 9, 0.3f, false, std::nullopt };

}

TEST_F(PrefsFile, TheRenderChoicesStartAsAtAFirstStartAndAreSavedInAttributesOfTheirOwn)
{
    auto prefs = ReadStore();
    EXPECT_EQ(ChoicesOf(*prefs), FirstStart);
    prefs->Write();
    EXPECT_EQ(folder.Attribute("quality"), Int32Bytes(9));
    EXPECT_EQ(folder.Attribute("antialias"), FloatBytes(0.3f));
    EXPECT_EQ(folder.Attribute("display"), Int32Bytes(0));
    // A size not chosen is saved by writing no attribute, not by a record of zeros.
    EXPECT_EQ(folder.Attribute("rendersize"), std::nullopt) << "no size was chosen";
    // What was there before keeps its names and bytes.
    EXPECT_EQ(Int32Of(folder.Attribute("xpos")), 50);
    EXPECT_EQ(Int32Of(folder.Attribute("height")), 175);
    EXPECT_EQ(folder.Attribute("opendir"), TextBytes(folder.HomeFolder()));
    EXPECT_FALSE(HasNumbered("size"));
}

TEST_F(PrefsFile, TheRenderChoicesComeBackAtTheNextStartWithTheirTypes)
{
    {
        auto prefs = ReadStore();
        RenderChoices& choices = prefs->render;
        choices.quality = 4;
        choices.antiAlias = 0.0f;
        choices.display = true;
        choices.renderSize = RenderChoices::Size { 1280, 1024 };
        // The values the runner takes are the ones the file gives back.
        EXPECT_TRUE(RenderChoices::IsQuality(4) && RenderChoices::IsAntiAlias(0.0f)
            && RenderChoices::IsRenderSize({ 1280, 1024 }));
        EXPECT_FALSE(RenderChoices::IsQuality(12) || RenderChoices::IsAntiAlias(-1.0f)
            || RenderChoices::IsRenderSize({ 0, 480 }));
        prefs->Write();
    }
    EXPECT_EQ(folder.Attribute("quality"), Int32Bytes(4));
    // Zero is a threshold one can choose, so four zero bytes have to come back as 0 and not as the
    // default 0.3.
    EXPECT_EQ(folder.Attribute("antialias"), FloatBytes(0.0f));
    EXPECT_EQ(folder.Attribute("display"), Int32Bytes(1));
    // Low bytes come first: 0x0500 is 1280 and 0x0400 is 1024.
    EXPECT_EQ(folder.Attribute("rendersize"), (Bytes { 0x00, 0x05, 0, 0, 0x00, 0x04, 0, 0 }));
    auto table = folder.Attribute(kit::AttributeStore::TypesAttribute);
    ASSERT_TRUE(table);
    std::map<std::string, type_code> types;
    for (const auto& [name, type] : kit::DecodeTypes(*table))
        types[name] = type;
    EXPECT_EQ(types["quality"], B_INT32_TYPE);
    EXPECT_EQ(types["antialias"], B_FLOAT_TYPE);
    EXPECT_EQ(types["display"], B_INT32_TYPE);
    EXPECT_EQ(types["rendersize"], B_RAW_TYPE);

    auto prefs = ReadStore();
    EXPECT_EQ(ChoicesOf(*prefs), (Choices { 4, 0.0f, true, std::pair(1280, 1024) }));
}

TEST_F(PrefsFile, ADamagedRenderChoiceGivesWhatAFirstStartHas)
{
    struct Case {
        const char* what;
        std::map<std::string, Bytes> given;
        Choices read;
    };
    // A NaN makes every ordered comparison false, so a check that only asks whether a value is
    // below 0 or above 11 would let it pass. That earns it a case of its own.
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // The sound case comes first and proves that stored values do arrive; the others could pass
    // even if nothing was read. Refused values are replaced, not moved to the nearest limit: a
    // quality of 12 gives 9, not 11. The wrong lengths hold bytes that would look valid if read in
    // part, such as 4, 0 for a quality of 4.
    const Case cases[] = {
        { "sound values", { { "quality", Int32Bytes(0) }, { "antialias", FloatBytes(0.3f) },
                              { "display", Int32Bytes(1) }, { "rendersize", SizeBytes(640, 480) } },
            { 0, 0.3f, true, std::pair(640, 480) } },
        { "a quality of 12", { { "quality", Int32Bytes(12) } }, FirstStart },
        { "a quality of -1", { { "quality", Int32Bytes(-1) } }, FirstStart },
        { "a quality of two bytes", { { "quality", Bytes { 4, 0 } } }, FirstStart },
        { "a quality of five bytes", { { "quality", Bytes { 4, 0, 0, 0, 0 } } }, FirstStart },
        { "a threshold that is no number", { { "antialias", FloatBytes(notANumber) } }, FirstStart },
        { "a threshold below 0", { { "antialias", FloatBytes(-0.3f) } }, FirstStart },
        { "a threshold above 11", { { "antialias", FloatBytes(11.5f) } }, FirstStart },
        { "a threshold of eight bytes", { { "antialias", Bytes(8, 0) } }, FirstStart },
        { "a display of 2", { { "display", Int32Bytes(2) } }, FirstStart },
        { "a display of one byte", { { "display", Bytes { 1 } } }, FirstStart },
        { "a size of seven bytes", { { "rendersize", Bytes { 0x80, 2, 0, 0, 0xE0, 1, 0 } } }, FirstStart },
        { "a size of nine bytes", { { "rendersize", Bytes { 0x80, 2, 0, 0, 0xE0, 1, 0, 0, 0 } } }, FirstStart },
        { "a size without a width", { { "rendersize", SizeBytes(0, 480) } }, FirstStart },
        { "a size with a negative height", { { "rendersize", SizeBytes(640, -480) } }, FirstStart },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Given(c.given);
        auto prefs = ReadStore();
        EXPECT_EQ(ChoicesOf(*prefs), c.read);
        // The rest of the store is not disturbed.
        EXPECT_EQ(prefs->windowFrame, BRect(50, 50, 350, 225));
    }
}

TEST_F(PrefsFile, TheMorePanelsChoicesSurviveEachAsATypedAttributeOfItsOwn)
{
    ReadAndWrite([](RDPrefs& prefs) {
        prefs.more.panelShown = true;
        // The highest image type there is; 9 is refused in the test of damaged choices.
        prefs.more.imageType = 8;
        prefs.more.alpha = true;
        prefs.more.outputFolder = "/home/me/my renders";
        prefs.more.threads = 2;
        prefs.more.firstFrame = 0;
        prefs.more.lastFrame = 24;
        // Quotes and spaces are in the text because it has to be kept character for character,
        // without being split or unquoted.
        prefs.more.povRayOptions = "+HI\"/home/me/a b.inc\" Declare=X=1";
    });
    EXPECT_EQ(folder.Attribute("moreshown"), Int32Bytes(1));
    EXPECT_EQ(folder.Attribute("imageformat"), Int32Bytes(8));
    EXPECT_EQ(folder.Attribute("alpha"), Int32Bytes(1));
    EXPECT_EQ(folder.Attribute("outputdir"), TextBytes("/home/me/my renders"));
    EXPECT_EQ(folder.Attribute("threads"), Int32Bytes(2));
    EXPECT_EQ(folder.Attribute("firstframe"), Int32Bytes(0));
    EXPECT_EQ(folder.Attribute("lastframe"), Int32Bytes(24));
    EXPECT_EQ(folder.Attribute("povoptions"), TextBytes("+HI\"/home/me/a b.inc\" Declare=X=1"));
    auto table = folder.Attribute(kit::AttributeStore::TypesAttribute);
    ASSERT_TRUE(table);
    std::map<std::string, type_code> types;
    for (const auto& [name, type] : kit::DecodeTypes(*table))
        types[name] = type;
    for (const char* name : { "moreshown", "imageformat", "alpha", "threads", "firstframe", "lastframe" })
        EXPECT_EQ(types[name], B_INT32_TYPE) << name;
    EXPECT_EQ(types["outputdir"], B_STRING_TYPE);
    EXPECT_EQ(types["povoptions"], B_STRING_TYPE);

    auto prefs = ReadStore();
    EXPECT_TRUE(prefs->more.panelShown);
    EXPECT_EQ(prefs->more.imageType, 8);
    EXPECT_TRUE(prefs->more.alpha);
    EXPECT_EQ(prefs->more.outputFolder, "/home/me/my renders");
    EXPECT_EQ(prefs->more.threads, 2);
    EXPECT_EQ(prefs->more.firstFrame, 0);
    EXPECT_EQ(prefs->more.lastFrame, 24);
    EXPECT_EQ(prefs->more.povRayOptions, "+HI\"/home/me/a b.inc\" Declare=X=1");
}

TEST_F(PrefsFile, AFileOfTheProgramBeforeThePanelReadsUnchangedAndGivesThePanelsDefaults)
{
    const std::map<std::string, Bytes> before = {
        { "xpos", Int32Bytes(120) }, { "ypos", Int32Bytes(80) }, { "width", Int32Bytes(640) },
        { "height", Int32Bytes(480) }, { "language", Int32Bytes(0) }, { "opendir", TextBytes("/home/me") },
        { "prev0", TextBytes("/home/me/a.pov") }, { "size0", Bytes { 0, 5, 0, 0, 0, 4, 0, 0 } },
    };
    Given(before);
    auto prefs = ReadStore();
    EXPECT_EQ(prefs->windowFrame, BRect(120, 80, 760, 560));
    ExpectThePanelsDefaults(prefs->more);
    prefs->Write();
    // Write takes the frame apart again, for example 760 - 120 = 640 for the width, so equal bytes
    // show that reading and writing undo each other exactly.
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(folder.Attribute(name), bytes) << name;
}

TEST_F(PrefsFile, ADamagedChoiceOfThePanelGivesItsDefault)
{
    struct Case {
        const char* what;
        std::map<std::string, Bytes> given;
    };
    // The numbers out of range lie mostly just past the limit: 9 after the last image type 8, and
    // -2 below the -1 that means no frame. Texts that are too long are dropped entirely, unlike
    // the open folder and the scenes, which are cut: a shortened path or option would be a
    // different one.
    const std::vector<Case> cases = {
        { "numbers of other lengths",
            { { "moreshown", Bytes { 1, 0 } }, { "imageformat", Bytes { 3, 0, 0, 0, 0 } }, { "alpha", Bytes {} },
                { "threads", Bytes { 2 } }, { "firstframe", Bytes(8, 1) }, { "lastframe", Bytes(3, 1) } } },
        { "numbers out of range",
            { { "moreshown", Int32Bytes(2) }, { "imageformat", Int32Bytes(9) }, { "alpha", Int32Bytes(-1) },
                { "threads", Int32Bytes(-4) }, { "firstframe", Int32Bytes(-2) }, { "lastframe", Int32Bytes(INT32_MIN) } } },
        { "a relative folder", { { "outputdir", TextBytes("renders") } } },
        { "texts too long to be whole",
            { { "outputdir", TextBytes("/" + std::string(MoreChoices::FolderCapacity, 'd')) },
                { "povoptions", TextBytes(std::string(MoreChoices::OptionsCapacity + 1, 'o')) } } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Given(test.given);
        auto prefs = ReadStore();
        ExpectThePanelsDefaults(prefs->more);
    }
    // The longest texts that fit are kept whole.
    std::string folderPath = "/" + std::string(MoreChoices::FolderCapacity - 2, 'd');
    // Both texts are one character shorter than their capacity, so that with the terminating NUL
    // they fill it exactly.
    std::string options(MoreChoices::OptionsCapacity - 1, 'o');
    Given({ { "outputdir", TextBytes(folderPath) }, { "povoptions", TextBytes(options) } });
    auto prefs = ReadStore();
    EXPECT_EQ(prefs->more.outputFolder, folderPath);
    EXPECT_EQ(prefs->more.povRayOptions, options);
}

TEST_F(PrefsFile, WhereRendersRunSurvivesAndADamagedChoiceGivesThisComputer)
{
    ReadAndWrite([](RDPrefs& prefs) {
        prefs.renderOn.where = RenderOn::SlurmCluster;
        prefs.renderOn.partition = "gpu-long";
        // The largest task count that is accepted; 65 is refused below.
        prefs.renderOn.tasks = 64;
    });
    EXPECT_EQ(folder.Attribute("renderon"), Int32Bytes(1));
    EXPECT_EQ(folder.Attribute("partition"), TextBytes("gpu-long"));
    EXPECT_EQ(folder.Attribute("clustertasks"), Int32Bytes(64));
    auto table = folder.Attribute(kit::AttributeStore::TypesAttribute);
    ASSERT_TRUE(table);
    std::map<std::string, type_code> types;
    for (const auto& [name, type] : kit::DecodeTypes(*table))
        types[name] = type;
    EXPECT_EQ(types["renderon"], B_INT32_TYPE);
    EXPECT_EQ(types["partition"], B_STRING_TYPE);
    EXPECT_EQ(types["clustertasks"], B_INT32_TYPE);
    auto kept = ReadStore();
    EXPECT_EQ(kept->renderOn.where, RenderOn::SlurmCluster);
    EXPECT_EQ(kept->renderOn.partition, "gpu-long");
    EXPECT_EQ(kept->renderOn.tasks, 64);

    struct Case {
        const char* what;
        std::map<std::string, Bytes> given;
    };
    // A file without these attributes and one with damaged values must end the same way: this
    // computer, no partition and a task count of 0. Where to render accepts only 0 and 1, so 2 and
    // -1 are the nearest wrong values on either side.
    const std::vector<Case> cases = {
        { "a file of the program before the choice", { { "moreshown", Int32Bytes(1) } } },
        { "numbers of other lengths", { { "renderon", Bytes { 1 } }, { "clustertasks", Bytes(8, 1) } } },
        { "numbers out of range", { { "renderon", Int32Bytes(2) }, { "clustertasks", Int32Bytes(65) } } },
        { "negative numbers", { { "renderon", Int32Bytes(-1) }, { "clustertasks", Int32Bytes(-1) } } },
        { "a partition too long to be whole",
            { { "partition", TextBytes(std::string(RenderOnChoices::PartitionCapacity + 1, 'p')) } } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Given(test.given);
        auto prefs = ReadStore();
        EXPECT_EQ(prefs->renderOn.where, RenderOn::ThisComputer);
        EXPECT_EQ(prefs->renderOn.partition, "");
        EXPECT_EQ(prefs->renderOn.tasks, 0);
    }
}
