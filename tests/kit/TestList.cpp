/*
 * Checks a list of untyped pointers: one test inserts, looks up and removes the addresses of four
 * local integers, the other stores null pointers as ordinary entries.
 */
#include "kit/support/List.h"

#include <gtest/gtest.h>

TEST(List, KeepsOrderAndOwnsNothing)
{
    int a = 1, b = 2, c = 3, d = 4;
    BList list(2);
    EXPECT_TRUE(list.AddItem(&a));
    EXPECT_TRUE(list.AddItem(&c));
    // Inserting shifts later items up: b at 1 turns a c into a b c, then d at 0 gives d a b c.
    EXPECT_TRUE(list.AddItem(&b, 1));
    EXPECT_TRUE(list.AddItem(&d, 0));
    EXPECT_FALSE(list.AddItem(&d, 9));
    EXPECT_FALSE(list.AddItem(&d, -1));

    ASSERT_EQ(list.CountItems(), 4);
    EXPECT_EQ(list.ItemAt(0), &d);
    EXPECT_EQ(list.ItemAt(1), &a);
    EXPECT_EQ(list.ItemAt(2), &b);
    EXPECT_EQ(list.ItemAt(3), &c);
    EXPECT_EQ(list.ItemAt(4), nullptr);
    EXPECT_EQ(list.ItemAt(-1), nullptr);

    EXPECT_EQ(list.RemoveItem(1), &a);
    EXPECT_TRUE(list.RemoveItem(&c));
    EXPECT_FALSE(list.RemoveItem(&c));
    EXPECT_EQ(list.RemoveItem(7), nullptr);
    EXPECT_EQ(list.CountItems(), 2);
    EXPECT_EQ(list.IndexOf(&b), 1);
    list.MakeEmpty();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(a + b + c + d, 10);  // the items themselves were never touched
}

TEST(List, NullItemsAreItemsToo)
{
    BList list;
    list.AddItem(nullptr);
    list.AddItem(nullptr);
    EXPECT_EQ(list.CountItems(), 2);
    // Past the end gives null too, so the count is the real proof.
    EXPECT_EQ(list.ItemAt(1), nullptr);
}
