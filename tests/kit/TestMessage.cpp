/*
 * Checks a message as an ordered store of named, typed fields, where one name can hold several
 * values of one type. Data goes in through the Add calls and is read back by name and index, often
 * from a copy, so that storage and deep copying are tested together. Reads come in two forms: one
 * returns the value, or zero on failure, and the other returns a status and fills an output.
 */
#include "kit/app/Message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(Message, WhatIsWritableAndCopiesAreDeep)
{
    BMessage original('abcd');
    original.AddString("name", "first");
    original.AddInt32("count", 3);

    BMessage copy(original);
    copy.what = 'wxyz';
    copy.ReplaceString("name", "second");
    // This becomes the second value under the name, at index 1 of the copy, while the original
    // still counts one.
    copy.AddInt32("count", 4);

    EXPECT_EQ(original.what, static_cast<uint32>('abcd'));
    EXPECT_STREQ(original.FindString("name"), "first");
    int32 count = 0;
    original.GetInfo("count", nullptr, &count);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(copy.FindString("name"), "second");
    EXPECT_EQ(copy.FindInt32("count", 1), 4);
}

TEST(Message, ValueReturningFindsGiveZeroForAbsentOrMistypedFields)
{
    BMessage message(1);
    message.AddString("quality", "9");  // the wrong type for FindInt32

    EXPECT_EQ(message.FindInt32("quality"), 0);
    EXPECT_EQ(message.FindInt32("missing"), 0);
    EXPECT_EQ(message.FindFloat("antialias"), 0.0f);
    EXPECT_FALSE(message.FindBool("display"));
    EXPECT_EQ(message.FindString("missing"), nullptr);
    // Wrong type and an index out of range together still give plain zero; the caller cannot tell
    // it from a stored 0.
    EXPECT_EQ(message.FindInt32("quality", 5), 0);
}

TEST(Message, StatusFindsReportWhyAndLeaveTheOutputAlone)
{
    BMessage message(1);
    message.AddInt32("width", 640);

    struct Case {
        const char* name;
        int32 index;
        status_t expected;
    };
    for (const Case& c : { Case { "width", 0, B_OK }, Case { "width", 1, B_BAD_INDEX },
             Case { "height", 0, B_NAME_NOT_FOUND }, Case { "width", -1, B_BAD_INDEX } }) {
        // The starting value -7 matches nothing stored, so finding it afterwards proves that a
        // failed find wrote nothing.
        int32 value = -7;
        EXPECT_EQ(message.FindInt32(c.name, c.index, &value), c.expected) << c.name << " " << c.index;
        EXPECT_EQ(value, c.expected == B_OK ? 640 : -7);
    }
    float wrong = -1;
    EXPECT_EQ(message.FindFloat("width", &wrong), B_BAD_TYPE);
    EXPECT_EQ(wrong, -1);
    // A name keeps the type of its first value, so a float cannot join the int32 already there.
    EXPECT_EQ(message.AddFloat("width", 1.0f), B_BAD_TYPE);
}

TEST(Message, EveryFieldTypeRoundTrips)
{
    entry_ref ref;
    // The file need not exist: a reference only needs its folder to be there.
    ASSERT_EQ(get_ref_for_path("/tmp/some scene.pov", &ref), B_OK);
    BMessage inner('innr');
    inner.AddBool("deep", true);
    int marker = 0;

    BMessage message(2);
    message.AddBool("bool", true);
    message.AddInt32("int32", -32);
    // The shift is done in 64 bits because 1 << 40 does not fit an int, and the result would
    // expose storage cut to 32 bits.
    message.AddInt64("int64", int64 { 1 } << 40);
    message.AddFloat("float", 0.3f);
    message.AddDouble("double", 2.5);
    message.AddString("string", "h\xc3\xa9llo");
    message.AddRef("refs", &ref);
    message.AddPointer("pointer", &marker);
    message.AddRect("rect", BRect(1, 2, 3, 4));
    message.AddPoint("point", BPoint(5, 6));
    message.AddMessage("message", &inner);
    // The leading zero byte shows that the length comes from the size argument and not from a
    // terminator.
    const uint8 raw[] = { 0, 1, 2, 255 };
    message.AddData("raw", B_RAW_TYPE, raw, sizeof raw);

    BMessage copy = message;
    EXPECT_TRUE(copy.FindBool("bool"));
    EXPECT_EQ(copy.FindInt32("int32"), -32);
    EXPECT_EQ(copy.FindInt64("int64"), int64 { 1 } << 40);
    EXPECT_EQ(copy.FindFloat("float"), 0.3f);
    EXPECT_EQ(copy.FindDouble("double"), 2.5);
    EXPECT_STREQ(copy.FindString("string"), "h\xc3\xa9llo");
    entry_ref found;
    ASSERT_EQ(copy.FindRef("refs", &found), B_OK);
    EXPECT_EQ(found, ref);
    EXPECT_STREQ(found.name, "some scene.pov");
    void* pointer = nullptr;
    ASSERT_EQ(copy.FindPointer("pointer", &pointer), B_OK);
    EXPECT_EQ(pointer, &marker);
    BRect rect;
    ASSERT_EQ(copy.FindRect("rect", &rect), B_OK);
    EXPECT_EQ(rect, BRect(1, 2, 3, 4));
    BPoint point;
    ASSERT_EQ(copy.FindPoint("point", &point), B_OK);
    EXPECT_EQ(point, BPoint(5, 6));
    BMessage nested;
    ASSERT_EQ(copy.FindMessage("message", &nested), B_OK);
    EXPECT_EQ(nested.what, static_cast<uint32>('innr'));
    EXPECT_TRUE(nested.FindBool("deep"));
    const void* data = nullptr;
    ssize_t size = 0;
    ASSERT_EQ(copy.FindData("raw", B_RAW_TYPE, &data, &size), B_OK);
    ASSERT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(data, raw, 4), 0);
}

TEST(Message, FieldsKeepTheirOrderAndCanBeEnumerated)
{
    BMessage message(3);
    message.AddInt32("b", 1);
    message.AddString("a", "x");
    message.AddInt32("c", 2);

    EXPECT_EQ(message.CountNames(B_ANY_TYPE), 3);
    EXPECT_EQ(message.CountNames(B_INT32_TYPE), 2);
    const char* name = nullptr;
    type_code type = 0;
    // The index counts only fields of the requested type: b is 0 and c is 1, with the string a
    // skipped.
    ASSERT_EQ(message.GetInfo(B_INT32_TYPE, 1, &name, &type), B_OK);
    EXPECT_STREQ(name, "c");
    EXPECT_EQ(message.RemoveName("b"), B_OK);
    EXPECT_FALSE(message.HasField("b"));
    EXPECT_EQ(message.RemoveName("b"), B_NAME_NOT_FOUND);
    message.MakeEmpty();
    EXPECT_TRUE(message.IsEmpty());
}
