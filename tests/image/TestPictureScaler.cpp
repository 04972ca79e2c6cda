// Pictures made from rows as they come: the size they fit a room at, the
// average each pixel is of the part of the image it covers (against Qt's
// own smooth scaling), alpha weighing the colours, and files stored from
// the bottom up.
#include "image/PictureScaler.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <vector>

namespace {

// A picture with something in every pixel, so that any shift or scaling
// shows: colour bands across, a gradient down.
QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 255) / std::max(1, height - 1), ((x / 7) % 2) * 200));
    return image;
}

// The image's rows through a scaler into the room, top first or bottom
// first.
Picture Scaled(const QImage& image, int roomWidth, int roomHeight, bool bottomUp = false)
{
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    PictureScaler scaler(rgba.width(), rgba.height(), roomWidth, roomHeight, bottomUp);
    for (int i = 0; i < rgba.height(); ++i)
        scaler.Add(rgba.constScanLine(bottomUp ? rgba.height() - 1 - i : i));
    return scaler.Take();
}

QImage ImageOf(const Picture& picture)
{
    return QImage(picture.rgba.data(), picture.width, picture.height, picture.width * 4, QImage::Format_RGBA8888)
        .copy();
}

int LargestDifference(const QImage& one, const QImage& other)
{
    int largest = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            QRgb a = one.pixel(x, y);
            QRgb b = other.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b)) });
        }
    }
    return largest;
}

}

TEST(PictureScaler, FitsTheRoomWithTheImagesAspectAsTheScreenFitsItNeverLarger)
{
    struct Case {
        int width, height, roomWidth, roomHeight, fittedWidth, fittedHeight;
    };
    const Case cases[] = {
        { 1280, 1024, 96, 60, 75, 60 },  // the height fills the room
        { 320, 240, 65, 45, 60, 45 },
        { 400, 100, 65, 45, 65, 16 },  // the width does
        { 20, 10, 96, 60, 20, 10 },  // smaller than the room: as it is
        { 1, 1000, 65, 45, 1, 45 },
        { 1000, 1, 65, 45, 65, 1 },  // never less than a pixel
        { 1280, 1024, 0, 0, 1280, 1024 },  // no room: whole
        { 1280, 1024, 0, 100, 125, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " + std::to_string(c.roomWidth)
            + "x" + std::to_string(c.roomHeight));
        PictureScaler scaler(c.width, c.height, c.roomWidth, c.roomHeight, false);
        EXPECT_EQ(scaler.Width(), c.fittedWidth);
        EXPECT_EQ(scaler.Height(), c.fittedHeight);
    }
}

TEST(PictureScaler, EachPixelIsTheAverageOfWhatItCoversAsQtsSmoothScalingMakesIt)
{
    for (QSize size : { QSize(1280, 1024), QSize(333, 97), QSize(64, 2000) }) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        QImage image = Pattern(size.width(), size.height());
        Picture picture = Scaled(image, 65, 45);
        QImage qt = image.scaled(65, 45, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        ASSERT_EQ(QSize(picture.width, picture.height), qt.size());
        EXPECT_EQ(picture.imageWidth, size.width());
        EXPECT_EQ(picture.imageHeight, size.height());
        // Qt's fixed-point steps round a little otherwise.
        EXPECT_LE(LargestDifference(ImageOf(picture), qt), 3);
    }
    // Fitted as it is, the image comes back byte for byte, alpha and all.
    QImage small = Pattern(20, 10);
    small.setPixel(3, 4, qRgba(10, 20, 30, 40));
    EXPECT_TRUE(ImageOf(Scaled(small, 96, 60)) == small.convertToFormat(QImage::Format_RGBA8888));
}

TEST(PictureScaler, AlphaWeighsTheColoursAndRowsMayComeFromTheBottomUp)
{
    // Opaque red beside clear green: half clear red, no green in it.
    QImage pair(2, 1, QImage::Format_RGBA8888);
    pair.setPixel(0, 0, qRgba(255, 0, 0, 255));
    pair.setPixel(1, 0, qRgba(0, 255, 0, 0));
    Picture picture = Scaled(pair, 1, 1);
    ASSERT_EQ(picture.rgba.size(), 4u);
    EXPECT_EQ(std::vector<uint8>(picture.rgba.begin(), picture.rgba.end()), (std::vector<uint8> { 255, 0, 0, 128 }));
    // All clear: nothing.
    pair.setPixel(0, 0, qRgba(255, 0, 0, 0));
    EXPECT_EQ(Scaled(pair, 1, 1).rgba, (std::vector<uint8> { 0, 0, 0, 0 }));

    // A file that keeps its bottom row first gives the same picture.
    QImage image = Pattern(300, 211);
    EXPECT_TRUE(ImageOf(Scaled(image, 65, 45, true)) == ImageOf(Scaled(image, 65, 45)));
    EXPECT_TRUE(ImageOf(Scaled(image, 0, 0, true)) == image.convertToFormat(QImage::Format_RGBA8888));
}
