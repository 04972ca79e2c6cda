// Where the panel draws a picture in its room: as large as the room allows
// with the aspect kept, never enlarged, centred, its sides rounded as Qt's
// own fitting rounds them (which the display's scaling then meets pixel
// for pixel).
#include "ui/PictureFit.h"

#include <gtest/gtest.h>

#include <QSize>

namespace {

QSize SizeOf(BRect rect)
{
    return QSize(static_cast<int>(rect.Width()) + 1, static_cast<int>(rect.Height()) + 1);
}

}

TEST(PictureFit, APictureIsAsLargeAsTheRoomAllowsCentredAndNeverEnlarged)
{
    struct Case {
        const char* what;
        BRect room;
        int width, height;
        BRect drawn;
    };
    const Case cases[] = {
        { "smaller than the room: its own size, centred", BRect(0, 0, 64, 44), 16, 16, BRect(24, 14, 39, 29) },
        { "as large as the room", BRect(0, 0, 64, 44), 65, 45, BRect(0, 0, 64, 44) },
        { "wider: as wide as the room", BRect(0, 0, 64, 44), 320, 120, BRect(0, 10, 64, 33) },
        { "taller: as high as the room", BRect(0, 0, 64, 44), 320, 240, BRect(2, 0, 61, 44) },
        { "in a room that does not start at the corner", BRect(10, 20, 74, 64), 320, 240, BRect(12, 20, 71, 64) },
        { "a sliver stays a pixel thick", BRect(0, 0, 99, 99), 100000, 10, BRect(0, 49, 99, 49) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FitPicture(c.room, c.width, c.height), c.drawn);
    }
    // No room, or no picture: nothing to draw.
    EXPECT_FALSE(FitPicture(BRect(0, 0, -1, 44), 10, 10).IsValid());
    EXPECT_FALSE(FitPicture(BRect(0, 0, 64, 44), 0, 10).IsValid());
}

TEST(PictureFit, ALargerPictureGetsTheSizeQtFitsItTo)
{
    for (int roomWidth = 40; roomWidth <= 1300; roomWidth += 37) {
        for (int roomHeight = 30; roomHeight <= 900; roomHeight += 41) {
            for (QSize image : { QSize(1280, 1024), QSize(4000, 3000), QSize(1000, 1000), QSize(333, 1999) }) {
                QSize room(roomWidth, roomHeight);
                if (image.width() <= roomWidth && image.height() <= roomHeight)
                    continue;
                BRect drawn = FitPicture(BRect(0, 0, roomWidth - 1, roomHeight - 1), image.width(), image.height());
                ASSERT_EQ(SizeOf(drawn), image.scaled(room, Qt::KeepAspectRatio))
                    << image.width() << "x" << image.height() << " in " << roomWidth << "x" << roomHeight;
            }
        }
    }
}
