// Bitmaps of decoded rows, in either byte order, shown in a picture button
// pixel for pixel; and the check box.
#include "kit/interface/Bitmap.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/Picture.h"
#include "kit/interface/PictureButton.h"

#include "InterfaceTesting.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include <cstring>
#include <memory>
#include <vector>

using namespace interface_testing;
using testing_support::Watchdog;

namespace {

// A picture with something in every pixel, so that any shift or scaling
// shows: colour bands across, a gradient down.
QImage Pattern(int width, int height)
{
    // RGB32 has no alpha, so a picture grabbed from the screen can be compared with it once it is
    // in the same format. Red steps by 37 a column and wraps, and blue changes every seven: column
    // 6 has red 222 and blue 0, column 7 red 259 % 256 = 3 and blue 200. The max keeps an image
    // one row high from dividing by zero.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 255) / std::max(1, height - 1), ((x / 7) % 2) * 200));
    return image;
}

// The image as a bitmap: of rows of red, green, blue, alpha bytes, as a
// decoder gives them, or of the platform's blue, green, red, alpha.
std::unique_ptr<BBitmap> BitmapOf(const QImage& image, color_space space)
{
    // Four bytes a pixel, rows top first with no gap between them. Alpha is written as 255
    // whatever the image holds.
    std::vector<uint8> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb pixel = image.pixel(x, y);
            if (space == B_RGBA32_BYTES)
                pixels.insert(pixels.end(), { uint8(qRed(pixel)), uint8(qGreen(pixel)), uint8(qBlue(pixel)), 255 });
            else
                pixels.insert(pixels.end(), { uint8(qBlue(pixel)), uint8(qGreen(pixel)), uint8(qRed(pixel)), 255 });
        }
    }
    // The two orders also take the two ways to make a bitmap: decoded rows are moved in whole,
    // while the platform's order fills a bitmap made from a frame. A BRect includes its last
    // column and row, hence the - 1.
    if (space == B_RGBA32_BYTES)
        return std::make_unique<BBitmap>(image.width(), image.height(), std::move(pixels));
    auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, image.width() - 1, image.height() - 1), space);
    // One copy for all rows relies on the bitmap's rows being width * 4 bytes apart, without
    // padding.
    std::memcpy(bitmap->Bits(), pixels.data(), pixels.size());
    return bitmap;
}

}

// Draws one bitmap before the window is shown and another after, in the other byte order, and
// compares what the button paints with the source images.
TEST(Pictures, APictureButtonShowsABitmapPixelForPixelAndTakesANewPicture)
{
    Watchdog watchdog("PictureButtonBitmap");
    auto* window = new RecordingWindow(BRect(100, 100, 300, 200), "pictures");
    auto* back = new BView(window->Bounds(), "back view", B_FOLLOW_ALL_SIDES, 0);
    window->AddChild(back);
    QImage first = Pattern(40, 30);
    // Turned on its side and mirrored left to right, so that the first picture left standing, or a
    // row read backwards, cannot pass for the second.
    QImage second = Pattern(30, 40).mirrored(true, false);
    std::unique_ptr<BBitmap> firstBitmap = BitmapOf(first, B_RGBA32_BYTES);
    std::unique_ptr<BBitmap> secondBitmap = BitmapOf(second, B_RGBA32);
    ASSERT_TRUE(firstBitmap->IsValid() && secondBitmap->IsValid());
    EXPECT_EQ(firstBitmap->ColorSpace(), B_RGBA32_BYTES);
    EXPECT_EQ(secondBitmap->ColorSpace(), B_RGBA32);
    // Rows that are not width by height pixels make no bitmap.
    EXPECT_FALSE(BBitmap(40, 30, std::vector<uint8>(40 * 30 * 4 - 1)).IsValid());

    BPicture picture;
    back->BeginPicture(&picture);
    // Both edges count: 5 to 44 is 40 columns and 3 to 32 is 30 rows, the bitmap's own size, so
    // nothing is scaled. The copy out of the grab below starts at the same 5, 3.
    back->DrawBitmap(firstBitmap.get(), BRect(5, 3, 44, 32));
    back->EndPicture();
    auto* button = new BPictureButton(BRect(10, 10, 70, 60), "image button", &picture, &picture, new BMessage('open'));
    back->AddChild(button);
    // The picture keeps the pixels.
    firstBitmap.reset();
    window->Show();
    window->Sync();
    QImage shown;
    // Widgets may be touched on the display thread only. OnDisplay waits for the work, so shown is
    // filled when it returns.
    OnDisplay([&] { shown = PeerOf<kit::qt::PictureButtonPeer>(button->Token())->grab().toImage(); });
    // QImage's comparison also looks at the format, so the grab is brought to the pattern's RGB32
    // first.
    EXPECT_TRUE(shown.copy(5, 3, 40, 30).convertToFormat(QImage::Format_RGB32) == first) << "first picture, RGBA";

    BPicture next;
    {
        // The window is on show now, so the test thread holds its lock while it draws and changes
        // the button. The block ends before Sync, so the lock is not held through the wait.
        WindowLock lock(window);
        back->BeginPicture(&next);
        // Clear of the button's edge, where its focus shows.
        back->DrawBitmap(secondBitmap.get(), BRect(3, 3, 32, 42));
        back->EndPicture();
        button->SetEnabledOff(&next);
    }
    window->Sync();
    OnDisplay([&] { shown = PeerOf<kit::qt::PictureButtonPeer>(button->Token())->grab().toImage(); });
    EXPECT_TRUE(shown.copy(3, 3, 30, 40).convertToFormat(QImage::Format_RGB32) == second) << "second picture, BGRA";

    OnDisplay([&] { PeerOf<kit::qt::PictureButtonPeer>(button->Token())->click(); });
    ASSERT_TRUE(window->WaitFor(1));
    EXPECT_EQ(window->Messages()[0].what, static_cast<uint32>('open'));
    CloseWindow(window);
}

// One button is given every bitmap at two sizes in turn, and each result is compared with the same
// pixels scaled by Qt and painted over the button's colour.
TEST(Pictures, ABitmapDrawnAtAnotherSizeIsScaledAsQtScalesItEachTimeTheSizeChanges)
{
    Watchdog watchdog("PictureButtonScaled");
    auto* window = new RecordingWindow(BRect(100, 100, 600, 500), "pictures");
    auto* back = new BView(window->Bounds(), "back view", B_FOLLOW_ALL_SIDES, 0);
    window->AddChild(back);
    auto* button = new BPictureButton(BRect(0, 0, 450, 350), "image button", nullptr, nullptr, new BMessage('open'));
    back->AddChild(button);
    window->Show();
    window->Sync();
    struct Case {
        const char* what;
        QSize size;
        bool transparent;
    };
    // A small bitmap is ready at its first paint; a large one is prepared
    // aside and shown once it is.
    const Case cases[] = {
        { "small, opaque", QSize(300, 200), false },
        { "small, transparent", QSize(300, 200), true },
        { "large, opaque", QSize(2400, 1800), false },
        { "large, transparent", QSize(2400, 1800), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage pixels = Pattern(c.size.width(), c.size.height()).convertToFormat(QImage::Format_ARGB32);
        if (c.transparent) {
            // Replaces the alpha and keeps the colour; alpha runs along the diagonals through all
            // its values, as at (200, 100), where 300 % 256 gives 44.
            for (int y = 0; y < pixels.height(); ++y)
                for (int x = 0; x < pixels.width(); ++x)
                    pixels.setPixel(x, y, (pixels.pixel(x, y) & 0xffffff) | (static_cast<QRgb>((x + y) % 256) << 24));
        }
        BBitmap bitmap(BRect(0, 0, c.size.width() - 1, c.size.height() - 1), B_RGBA32);
        // ARGB32 lies in memory as blue, green, red, alpha on a little-endian machine, which is
        // the order of B_RGBA32, so the bytes go over unchanged.
        std::memcpy(bitmap.Bits(), pixels.constBits(), static_cast<size_t>(pixels.sizeInBytes()));
        // The same bitmap is drawn at both sizes, so a result kept from the first size would show
        // up as wrong at the second. The large bitmap also changes shape here, from 4:3 to 3:2,
        // which is why the expected image ignores the aspect.
        for (QSize drawn : { QSize(150, 100), QSize(420, 280) }) {
            SCOPED_TRACE(std::to_string(drawn.width()) + "x" + std::to_string(drawn.height()));
            BPicture picture;
            {
                WindowLock lock(window);
                back->BeginPicture(&picture);
                // Inclusive again: a width of 150 runs from 2 to 151. The two pixels left free at
                // the top and left keep the button's corner uncovered.
                back->DrawBitmap(&bitmap, BRect(2, 2, drawn.width() + 1, drawn.height() + 1));
                back->EndPicture();
                button->SetEnabledOff(&picture);
            }
            window->Sync();
            // What Qt's own smooth scaling makes of the pixels, over the
            // button's colour.
            QImage expected(drawn, QImage::Format_RGB32);
            // Premultiplied, so that a pixel's colour counts by its alpha when neighbours are
            // averaged.
            QImage scaled = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                .scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QImage shown;
            OnDisplay([&] {
                auto* peer = PeerOf<kit::qt::PictureButtonPeer>(button->Token());
                QImage backdrop = peer->grab().toImage().convertToFormat(QImage::Format_RGB32);
                // The corner pixel lies outside the drawn picture, so it gives the button's colour
                // without the test having to know the style's palette.
                expected.fill(backdrop.pixel(0, 0));
                QPainter painter(&expected);
                // Transparent pixels blend with the colour just filled in; opaque ones drop their
                // alpha first and simply cover it.
                painter.drawImage(0, 0, c.transparent ? scaled : scaled.convertToFormat(QImage::Format_RGB32));
            });
            // A large bitmap may not be ready at the first grab, so the button is grabbed again
            // until it matches or the time runs out. Each try is a separate call to the display
            // thread, which is free between tries to prepare and paint.
            EXPECT_TRUE(Eventually([&] {
                OnDisplay([&] {
                    shown = PeerOf<kit::qt::PictureButtonPeer>(button->Token())->grab().toImage().convertToFormat(
                        QImage::Format_RGB32);
                });
                return shown.copy(2, 2, drawn.width(), drawn.height()) == expected;
            }));
        }
    }
    CloseWindow(window);
}

TEST(Pictures, APictureButtonWithoutALabelIsCalledWhatItsPictureSays)
{
    Watchdog watchdog("PictureButtonName");
    auto* window = new RecordingWindow(BRect(100, 100, 300, 200), "pictures");
    auto* back = new BView(window->Bounds(), "back view", B_FOLLOW_ALL_SIDES, 0);
    window->AddChild(back);
    BPicture more;
    BPicture less;
    // Both pictures hold both texts at the same point, in opposite order. The expected names
    // follow the text drawn last, the one on top, so taking the first text found would fail.
    back->BeginPicture(&more);
    back->DrawString("Less...", BPoint(0, 20));
    back->DrawString("More...", BPoint(0, 20));
    back->EndPicture();
    back->BeginPicture(&less);
    back->DrawString("More...", BPoint(0, 20));
    back->DrawString("Less...", BPoint(0, 20));
    back->EndPicture();
    // The first picture is for off and the second for on; as a two-state button it goes from more
    // to less at a click.
    auto* button = new BPictureButton(BRect(10, 10, 50, 35), "more button", &more, &less, new BMessage('more'),
        B_TWO_STATE_BUTTON);
    auto* labelled = new BPictureButton(BRect(60, 10, 100, 35), "other button", &more, &less, new BMessage('othr'));
    // It has the same pictures as the other button, so only the label can account for its
    // different name.
    labelled->SetLabel("Something else");
    back->AddChild(button);
    back->AddChild(labelled);
    window->Show();
    window->Sync();
    // The name is read on the display thread and returned as a plain string, so the checks can run
    // on the test thread.
    auto nameOf = [](BView* view) {
        QString name;
        OnDisplay([&] { name = TheDisplay().FindPeer(view->Token())->Widget()->accessibleName(); });
        return name.toStdString();
    };
    EXPECT_EQ(nameOf(button), "More...");
    EXPECT_EQ(nameOf(labelled), "Something else");
    OnDisplay([&] { PeerOf<kit::qt::PictureButtonPeer>(button->Token())->click(); });
    ASSERT_TRUE(window->WaitFor(1));
    window->Sync();
    EXPECT_EQ(nameOf(button), "Less...");
    CloseWindow(window);
}

TEST(Pictures, ACheckBoxFlipsAtEachClickOrSpaceAndSendsItsMessage)
{
    Watchdog watchdog("CheckBox");
    auto* window = new RecordingWindow(BRect(100, 100, 300, 200), "check");
    auto* box = new BCheckBox(BRect(10, 10, 120, 30), "alpha box", "Alpha", new BMessage('alfa'));
    window->AddChild(box);
    window->Show();
    window->Sync();
    // Looks the widget up afresh at each use, and is called only inside OnDisplay, where peers may
    // be touched.
    auto peer = [&] { return dynamic_cast<QCheckBox*>(TheDisplay().FindPeer(box->Token())->Widget()); };
    OnDisplay([&] {
        EXPECT_EQ(peer()->text().toStdString(), "Alpha");
        EXPECT_EQ(peer()->accessibleName().toStdString(), "Alpha");
        // TabFocus means that the Tab key gives the box the focus and a mouse click does not.
        EXPECT_EQ(peer()->focusPolicy(), Qt::TabFocus);
        EXPECT_FALSE(peer()->isChecked());
        peer()->click();
    });
    ASSERT_TRUE(window->WaitFor(1));
    window->Sync();
    {
        // The value belongs to the window's side, so it is read under the window's lock, while the
        // widget's own state is checked on the display thread. The two must agree after each flip.
        WindowLock lock(window);
        EXPECT_EQ(box->Value(), 1);
    }
    OnDisplay([&] {
        EXPECT_TRUE(peer()->isChecked());
        // Space, with the keyboard focus on it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        // A Qt button goes down at the press of Space and clicks at its release, so both events
        // are needed for one flip.
        QApplication::sendEvent(peer(), &press);
        QApplication::sendEvent(peer(), &release);
    });
    ASSERT_TRUE(window->WaitFor(2));
    window->Sync();
    {
        WindowLock lock(window);
        EXPECT_EQ(box->Value(), 0);
    }
    OnDisplay([&] { EXPECT_FALSE(peer()->isChecked()); });
    // The program sets it too.
    {
        WindowLock lock(window);
        box->SetValue(1);
    }
    window->Sync();
    OnDisplay([&] { EXPECT_TRUE(peer()->isChecked()); });
    // Two messages for the click and Space: the value set by the program changed the box without
    // sending a third.
    EXPECT_EQ(window->Messages().size(), 2u);
    CloseWindow(window);
}
