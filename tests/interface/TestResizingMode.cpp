/*
 * Applies each resizing rule to one view whose parent grows, compares the new frame with a worked
 * result, and then shrinks the parent again to see that the rule can be undone.
 */
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/ResizingMode.h"

#include <gtest/gtest.h>

TEST(ResizingMode, EachRuleMovesTheRightEdges)
{
    // A 100 x 50 view at (20, 10) in a 300 x 175 parent that grows to 500 x 275.
    const BRect frame(20, 10, 120, 60);
    struct Case {
        uint32 mode;
        BRect expected;
    };
    // The parent grows by 200 across and 100 down. Following the right moves both side edges, 20
    // to 220 and 120 to 320; following both sides moves only the right one; centring moves both by
    // half, 20 to 120. Downwards the same holds with 100 and 50. B_FOLLOW_NONE acts like left and
    // top.
    const Case cases[] = {
        { B_FOLLOW_NONE, BRect(20, 10, 120, 60) },
        { B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(20, 10, 120, 60) },
        { B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(220, 10, 320, 60) },
        { B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(20, 10, 320, 60) },
        { B_FOLLOW_H_CENTER | B_FOLLOW_TOP, BRect(120, 10, 220, 60) },
        { B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(20, 110, 120, 160) },
        { B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(20, 10, 120, 160) },
        { B_FOLLOW_LEFT | B_FOLLOW_V_CENTER, BRect(20, 60, 120, 110) },
        { B_FOLLOW_ALL_SIDES, BRect(20, 10, 320, 160) },
        { B_FOLLOW_H_CENTER | B_FOLLOW_BOTTOM, BRect(120, 110, 220, 160) },
        { B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(220, 110, 320, 160) },
    };
    for (const Case& c : cases) {
        // The parent's old width and height come first, then the new ones; the way back swaps the
        // pairs.
        BRect moved = kit::ApplyResizingMode(c.mode, frame, 300, 175, 500, 275);
        EXPECT_EQ(moved, c.expected) << std::hex << c.mode;
        // Shrinking back restores the frame exactly.
        EXPECT_EQ(kit::ApplyResizingMode(c.mode, moved, 500, 275, 300, 175), frame) << std::hex << c.mode;
    }
}
