#include "kit/interface/ResizingMode.h"

#include "kit/interface/InterfaceDefs.h"

namespace kit {

namespace {

// Moves the two edges of one axis by the rule's share of the change.
// The low rule (LEFT, TOP) and no rule at all leave both edges in place.
void FollowAxis(uint32 rule, float& low, float& high, float delta, uint32 highRule, uint32 bothRule,
    uint32 centreRule)
{
    if (rule == highRule) {
        low += delta;
        high += delta;
    } else if (rule == bothRule) {
        high += delta;
    } else if (rule == centreRule) {
        low += delta / 2;
        high += delta / 2;
    }
}

}

BRect ApplyResizingMode(uint32 mode, BRect frame, float oldWidth, float oldHeight, float newWidth, float newHeight)
{
    FollowAxis(mode & 0x00ff, frame.left, frame.right, newWidth - oldWidth, B_FOLLOW_RIGHT, B_FOLLOW_LEFT_RIGHT,
        B_FOLLOW_H_CENTER);
    FollowAxis(mode & 0xff00, frame.top, frame.bottom, newHeight - oldHeight, B_FOLLOW_BOTTOM, B_FOLLOW_TOP_BOTTOM,
        B_FOLLOW_V_CENTER);
    return frame;
}

}
