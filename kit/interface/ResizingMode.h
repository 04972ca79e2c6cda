#pragma once

#include "kit/support/Rect.h"
#include "kit/support/SupportDefs.h"

namespace kit {

// Where a view with this resizing mode and frame goes when its parent's
// bounds change from oldWidth x oldHeight to newWidth x newHeight.
BRect ApplyResizingMode(uint32 mode, BRect frame, float oldWidth, float oldHeight, float newWidth, float newHeight);

}
