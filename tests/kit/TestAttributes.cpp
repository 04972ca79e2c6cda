/*
 * Checks that file attributes keep their bytes, length and type, whether they live in the file
 * system's extended attributes or in the fallback store. The Attributes tests run once for each of
 * the two, with a fresh folder and an empty file made in SetUp(). They write through a node, often
 * read back through a second one so that the value must come from storage, and in places look past
 * the kit at the raw attribute. The last test checks the byte format of the store without touching
 * a file.
 */
#include "kit/storage/AttributeStore.h"
#include "kit/storage/File.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>
#include <sys/xattr.h>
#include <vector>

using testing_support::TemporaryFolder;

namespace {

// Makes bytes that differ from their neighbours, such as 11, 48, 85. As 37 is odd, a value first
// repeats after 256 bytes, so data shifted by a few places does not compare equal.
std::vector<uint8> Pattern(size_t length)
{
    std::vector<uint8> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8>(i * 37 + 11);
    return bytes;
}

// The raw extended attribute, read past the kit.
std::vector<uint8> SystemValue(const std::string& path, const std::string& name, bool* present)
{
    // A size of 0 asks for the length alone. A negative result means the attribute is missing,
    // while 0 is one that exists and is empty; the flag keeps the two apart, as both give an empty
    // vector.
    ssize_t size = getxattr(path.c_str(), name.c_str(), nullptr, 0);
    *present = size >= 0;
    std::vector<uint8> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (size > 0)
        getxattr(path.c_str(), name.c_str(), bytes.data(), bytes.size());
    return bytes;
}

// Tests that run twice: on the file system under $TMPDIR, with extended
// attributes, and in the folder that KIT_TEST_NOXATTR_DIR names, on a file
// system without them, where the fallback store must keep everything.
class Attributes : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        const char* bare = std::getenv("KIT_TEST_NOXATTR_DIR");
        // Skipping returns from SetUp() before a folder is made, so the test body does not run and
        // the null name is not used as a path.
        if (GetParam() && bare == nullptr)
            GTEST_SKIP() << "KIT_TEST_NOXATTR_DIR names no file system without extended attributes";
        folder = std::make_unique<TemporaryFolder>(GetParam() ? bare : nullptr);
        path = *folder / "RaydockPrefs";
        testing_support::WriteFile(path, "");
    }
    bool Fallback() const { return GetParam(); }

    // A pointer because the folder's place depends on the parameter, which is known in SetUp() and
    // not when the fixture is constructed.
    std::unique_ptr<TemporaryFolder> folder;
    std::string path;
};

}

TEST_P(Attributes, ValuesOfEveryLengthRoundTripExactly)
{
    // Takes in an empty value and both sides of 256 and 512, where a length kept too small or a
    // fixed buffer would show.
    for (size_t length : { 0u, 1u, 4u, 255u, 256u, 511u, 512u, 1000u }) {
        std::vector<uint8> written = Pattern(length);
        std::string name = "attr" + std::to_string(length);
        {
            BNode node(path.c_str());
            ASSERT_EQ(node.InitCheck(), B_OK);
            EXPECT_EQ(node.WriteAttr(name.c_str(), B_RAW_TYPE, 0, written.data(), written.size()),
                static_cast<ssize_t>(length));
        }
        BNode node(path.c_str());
        // Sixteen spare bytes with a known filling reveal a read that writes past the value, and
        // the larger buffer shows that the result is the value's length and not the buffer's.
        std::vector<uint8> read(length + 16, 0xEE);
        ASSERT_EQ(node.ReadAttr(name.c_str(), B_RAW_TYPE, 0, read.data(), read.size()), static_cast<ssize_t>(length));
        EXPECT_TRUE(std::equal(written.begin(), written.end(), read.begin())) << length;
        EXPECT_EQ(read[length], 0xEE) << "nothing past the value is touched";
        attr_info info;
        ASSERT_EQ(node.GetAttrInfo(name.c_str(), &info), B_OK);
        EXPECT_EQ(info.size, static_cast<off_t>(length));
        EXPECT_EQ(info.type, B_RAW_TYPE);

        if (!Fallback()) {
            bool present = false;
            // On Linux, ordinary programs keep their attributes under the "user." prefix, so the
            // kit's name has to be found there with the same bytes.
            EXPECT_EQ(SystemValue(path, "user." + name, &present), written);
            EXPECT_TRUE(present);
        }
    }
}

TEST_P(Attributes, ReadsStopAtTheBufferAndMissingOnesAreNotFound)
{
    BFile file(path.c_str(), B_READ_WRITE);
    const char text[] = "/home/someone/scenes";
    ASSERT_EQ(file.WriteAttr("opendir", B_STRING_TYPE, 0, text, sizeof text), static_cast<ssize_t>(sizeof text));
    char small[4] = { 0, 0, 0, 0 };
    // Three bytes are asked for with room for four; the fourth must keep its zero.
    EXPECT_EQ(file.ReadAttr("opendir", B_STRING_TYPE, 0, small, 3), 3);
    EXPECT_EQ(std::string(small, 4), std::string("/ho\0", 4));
    char tail[8] = {};
    // The text is 20 characters and a closing zero, 21 bytes. From offset 14, just past the last
    // slash, 21 - 14 = 7 remain: "scenes" and its zero.
    EXPECT_EQ(file.ReadAttr("opendir", B_STRING_TYPE, 14, tail, sizeof tail), 7);
    EXPECT_STREQ(tail, "scenes");
    int32 number = 99;
    EXPECT_EQ(file.ReadAttr("xpos", B_INT32_TYPE, 0, &number, 4), B_ENTRY_NOT_FOUND);
    // A failed read leaves the caller's value alone, so a default set beforehand survives.
    EXPECT_EQ(number, 99);
    EXPECT_EQ(file.RemoveAttr("opendir"), B_OK);
    EXPECT_EQ(file.ReadAttr("opendir", B_STRING_TYPE, 0, small, 3), B_ENTRY_NOT_FOUND);
}

TEST_P(Attributes, RewritingReplacesTheWholeValueAndKeepsTheType)
{
    BNode node(path.c_str());
    const char longer[] = "a much longer value";
    const char shorter[] = "abc";
    node.WriteAttr("prev0", B_STRING_TYPE, 0, longer, sizeof longer);
    node.WriteAttr("prev0", B_STRING_TYPE, 0, shorter, sizeof shorter);
    char buffer[64];
    // "abc" and its zero make 4. Had the new value been laid over the old one, the length would
    // still be 20.
    EXPECT_EQ(node.ReadAttr("prev0", B_STRING_TYPE, 0, buffer, sizeof buffer), 4);
    attr_info info;
    ASSERT_EQ(node.GetAttrInfo("prev0", &info), B_OK);
    EXPECT_EQ(info.type, B_STRING_TYPE);
    int32 value = 50;
    node.WriteAttr("xpos", B_INT32_TYPE, 0, &value, sizeof value);
    ASSERT_EQ(node.GetAttrInfo("xpos", &info), B_OK);
    EXPECT_EQ(info.type, B_INT32_TYPE);
    if (!Fallback()) {
        bool present = false;
        // The types share one table in an attribute of their own. "prev0" was written twice and
        // must have one entry.
        auto types = kit::DecodeTypes(SystemValue(path, "user.kit-types", &present));
        ASSERT_EQ(types.size(), 2u);
        EXPECT_EQ(types[0], (std::pair<std::string, type_code>("prev0", B_STRING_TYPE)));
        EXPECT_EQ(types[1], (std::pair<std::string, type_code>("xpos", B_INT32_TYPE)));
    }
}

TEST_P(Attributes, WritesAtAnOffsetLayOverTheValue)
{
    BNode node(path.c_str());
    node.WriteAttr("size0", B_RAW_TYPE, 0, "abcdefgh", 8);
    // Offset 6 covers the last two letters and adds one more: 8 bytes become 6 + 3 = 9.
    node.WriteAttr("size0", B_RAW_TYPE, 6, "XYZ", 3);
    char buffer[16] = {};
    EXPECT_EQ(node.ReadAttr("size0", B_RAW_TYPE, 0, buffer, sizeof buffer), 9);
    EXPECT_EQ(std::string(buffer, 9), "abcdefXYZ");
}

TEST_P(Attributes, ANodeThatCouldNotBeOpenedRefusesAttributes)
{
    BNode node((*folder / "missing").c_str());
    EXPECT_EQ(node.InitCheck(), B_NO_INIT);
    int32 value = 1;
    // The file does not exist, so both calls must report failure as a negative number; a count of
    // bytes here would pass for success.
    EXPECT_LT(node.WriteAttr("xpos", B_INT32_TYPE, 0, &value, 4), 0);
    EXPECT_LT(node.ReadAttr("xpos", B_INT32_TYPE, 0, &value, 4), 0);
}

TEST_P(Attributes, TheFallbackStoreIsUsedOnlyWithoutExtendedAttributes)
{
    BNode node(path.c_str());
    int32 value = 300;
    node.WriteAttr("width", B_INT32_TYPE, 0, &value, sizeof value);
    std::string store = kit::AttributeStore::FallbackPath(path);
    // The store's file exists in the fallback run and not in the other, and the raw attribute is
    // the other way round, so a value is not kept in both places.
    EXPECT_EQ(testing_support::Exists(store), Fallback());
    bool present = false;
    SystemValue(path, "user.width", &present);
    EXPECT_EQ(present, !Fallback());
}

TEST_P(Attributes, ValuesTheFileSystemHasNoRoomForAreStillKept)
{
    // ext4 keeps all of a file's extended attributes in one block: ten
    // long recent-scene paths do not fit. Those that do not are kept in the
    // fallback store and read back the same.
    BNode node(path.c_str());
    std::vector<std::vector<uint8>> values;
    for (int i = 0; i < 10; ++i) {
        std::vector<uint8> value = Pattern(511);
        // The first byte carries the index, so values that changed places would be told apart.
        value[0] = static_cast<uint8>(i);
        values.push_back(value);
        std::string name = "prev" + std::to_string(i);
        // Ten values of 511 bytes make 5110, more than a block of 4096 bytes holds. The caller
        // must see full success whichever store took the value.
        ASSERT_EQ(node.WriteAttr(name.c_str(), B_STRING_TYPE, 0, value.data(), value.size()), 511) << name;
    }
    BNode again(path.c_str());
    for (int i = 0; i < 10; ++i) {
        std::string name = "prev" + std::to_string(i);
        // The buffer is larger than the value, so the 511 returned is the stored length; the
        // vector is then cut to it for the comparison.
        std::vector<uint8> read(600);
        ASSERT_EQ(again.ReadAttr(name.c_str(), B_STRING_TYPE, 0, read.data(), read.size()), 511) << name;
        read.resize(511);
        EXPECT_EQ(read, values[static_cast<size_t>(i)]) << name;
        attr_info info;
        ASSERT_EQ(again.GetAttrInfo(name.c_str(), &info), B_OK);
        EXPECT_EQ(info.type, B_STRING_TYPE);
    }
    // Shorter values fit again and leave no stale copy behind.
    for (int i = 0; i < 10; ++i) {
        std::string name = "prev" + std::to_string(i);
        ASSERT_EQ(again.WriteAttr(name.c_str(), B_STRING_TYPE, 0, "x", 2), 2);
    }
    // With extended attributes the store's file must be gone once the short values have moved
    // back. In the fallback run it stays, as the values have no other home.
    EXPECT_EQ(testing_support::Exists(kit::AttributeStore::FallbackPath(path)), Fallback());
    for (int i = 0; i < 10; ++i) {
        std::string name = "prev" + std::to_string(i);
        EXPECT_EQ(again.RemoveAttr(name.c_str()), B_OK);
        char byte;
        // A copy left in either store would turn up here after the removal.
        EXPECT_EQ(again.ReadAttr(name.c_str(), B_STRING_TYPE, 0, &byte, 1), B_ENTRY_NOT_FOUND);
    }
}

TEST_P(Attributes, EveryValueKeepsItsTypeWhileTheFileSystemFillsUp)
{
    // Each value is written, then its type into the table all types share.
    // As the one block of ext4 fills up, a value can still fit where the
    // table, growing with every name, no longer does: that value and its
    // type must go to the fallback store together, not the value alone.
    BNode node(path.c_str());
    // Long names and short values make the table grow faster than the
    // block's free room shrinks, which brings that moment about.
    for (int i = 0; i < 120; ++i) {
        char name[32];
        // The number has three digits, so a name is 30 characters and fits the buffer with its
        // closing zero.
        std::snprintf(name, sizeof name, "attribute-with-a-long-name-%03d", i);
        std::vector<uint8> value = Pattern(4);
        // Each attribute gets a type of its own, so a type lost or taken from another entry is
        // noticed: i = 5 gives 'T005'.
        type_code type = 'T000' + static_cast<type_code>(i);
        ASSERT_EQ(node.WriteAttr(name, type, 0, value.data(), value.size()), static_cast<ssize_t>(value.size()))
            << name;
        // A new node for each check, so the value, type and size come from storage. Checking after
        // every write catches the very step at which the block runs full.
        BNode again(path.c_str());
        attr_info info;
        ASSERT_EQ(again.GetAttrInfo(name, &info), B_OK) << name;
        EXPECT_EQ(info.type, type) << name;
        EXPECT_EQ(info.size, static_cast<off_t>(value.size())) << name;
    }
}

// The parameter is what Fallback() returns: false for extended attributes, true for the fallback
// store. The function turns it into a readable test name.
INSTANTIATE_TEST_SUITE_P(Storage, Attributes, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& param) { return param.param ? "FallbackStore" : "ExtendedAttributes"; });

TEST(AttributeStoreFormat, EncodingRoundTripsAndRejectsDamage)
{
    std::vector<kit::Attribute> attributes = { { "xpos", B_INT32_TYPE, { 50, 0, 0, 0 } },
        { "opendir", B_STRING_TYPE, { '/', 0 } }, { "empty", B_RAW_TYPE, {} } };
    std::vector<uint8> bytes = kit::EncodeAttributes(attributes);
    std::vector<kit::Attribute> decoded;
    ASSERT_TRUE(kit::DecodeAttributes(bytes, decoded));
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[1].name, "opendir");
    EXPECT_EQ(decoded[1].type, B_STRING_TYPE);
    EXPECT_EQ(decoded[0].data, attributes[0].data);

    // A store cut anywhere either fails to decode or gives whole
    // attributes from its front: never a half attribute.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<uint8> truncated(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut));
        // Refusing a cut store is a correct outcome, so only a decode that succeeded is looked at
        // further.
        if (!kit::DecodeAttributes(truncated, decoded))
            continue;
        // At least one byte is missing, so the last attribute cannot be whole and fewer than three
        // may come back.
        ASSERT_LT(decoded.size(), attributes.size()) << cut;
        for (size_t i = 0; i < decoded.size(); ++i) {
            EXPECT_EQ(decoded[i].name, attributes[i].name) << cut;
            EXPECT_EQ(decoded[i].data, attributes[i].data) << cut;
        }
    }
    std::vector<uint8> huge = bytes;
    // These four bytes make a length above two billion in either byte order. The decoder must hold
    // it against the bytes that remain before it reads or reserves room for the name.
    huge[9] = 0xFF;
    huge[10] = 0xFF;
    huge[11] = 0xFF;
    huge[12] = 0x7F;  // a name length far past the end
    EXPECT_FALSE(kit::DecodeAttributes(huge, decoded));
}
