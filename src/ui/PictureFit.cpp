#include "ui/PictureFit.h"

#include <cmath>
#include <cstdint>

BRect FitPicture(BRect room, int32 width, int32 height)
{
    int64_t roomWidth = static_cast<int64_t>(std::floor(room.Width())) + 1;
    int64_t roomHeight = static_cast<int64_t>(std::floor(room.Height())) + 1;
    if (roomWidth < 1 || roomHeight < 1 || width < 1 || height < 1)
        return BRect();
    int64_t shownWidth = width;
    int64_t shownHeight = height;
    if (shownWidth > roomWidth || shownHeight > roomHeight) {
        // As tall as the room when that leaves it wide enough, else as wide.
        int64_t widthAtRoomHeight = roomHeight * width / height;
        if (widthAtRoomHeight <= roomWidth) {
            shownWidth = widthAtRoomHeight;
            shownHeight = roomHeight;
        } else {
            shownWidth = roomWidth;
            shownHeight = roomWidth * height / width;
        }
    }
    // A sliver of a picture is still one pixel thick.
    if (shownWidth < 1)
        shownWidth = 1;
    if (shownHeight < 1)
        shownHeight = 1;
    float left = room.left + static_cast<float>((roomWidth - shownWidth) / 2);
    float top = room.top + static_cast<float>((roomHeight - shownHeight) / 2);
    return { left, top, left + static_cast<float>(shownWidth - 1), top + static_cast<float>(shownHeight - 1) };
}
