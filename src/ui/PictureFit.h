#pragma once

#include "kit/support/Rect.h"
#include "kit/support/SupportDefs.h"

// Where a picture of width by height pixels is drawn in a room (a view's
// bounds, which cover Width() + 1 by Height() + 1 pixels): as large as the
// room allows with its aspect kept, never larger than its own size, and
// centred; in the room's coordinates, as BView::DrawBitmap takes it. The
// sides are rounded down as Qt's own fitting rounds them. An invalid
// rectangle when the room or the picture has no pixels.
BRect FitPicture(BRect room, int32 width, int32 height);
