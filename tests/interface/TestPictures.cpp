// Pictures from image files, decoded off the display thread and shown in a
// picture button pixel for pixel; and the check box.
#include "kit/interface/Bitmap.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/Picture.h"
#include "kit/interface/PictureButton.h"
#include "kit/translation/TranslationUtils.h"

#include "InterfaceTesting.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include <cstring>
#include <memory>

using namespace interface_testing;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

// A picture with something in every pixel, so that any shift or scaling
// shows: colour bands across, a gradient down.
QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 255) / std::max(1, height - 1), ((x / 7) % 2) * 200));
    return image;
}

std::string WritePng(const TemporaryFolder& folder, const char* leaf, const QImage& image)
{
    std::string path = folder / leaf;
    QByteArray png = PngOf(image);
    testing_support::WriteFile(path, std::string(png.constData(), static_cast<size_t>(png.size())));
    return path;
}

QImage ImageOf(const BBitmap& bitmap)
{
    BRect bounds = bitmap.Bounds();
    return QImage(static_cast<const uchar*>(bitmap.Bits()), static_cast<int>(bounds.Width()) + 1,
        static_cast<int>(bounds.Height()) + 1, bitmap.BytesPerRow(), QImage::Format_ARGB32)
        .copy();
}

// A run-length Targa of the image as its writers make one: packets of one
// pixel repeated where neighbours are equal, raw packets between, running
// on across rows, the rows from the bottom up unless topFirst.
std::string RunLengthTarga(const QImage& image, bool alpha, bool topFirst)
{
    std::string file(18, '\0');
    file[2] = 10;
    file[12] = static_cast<char>(image.width() & 0xFF);
    file[13] = static_cast<char>(image.width() >> 8);
    file[14] = static_cast<char>(image.height() & 0xFF);
    file[15] = static_cast<char>(image.height() >> 8);
    file[16] = static_cast<char>(alpha ? 32 : 24);
    file[17] = static_cast<char>((topFirst ? 0x20 : 0) | (alpha ? 8 : 0));
    std::vector<QRgb> pixels;
    for (int row = 0; row < image.height(); ++row) {
        int y = topFirst ? row : image.height() - 1 - row;
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y));
    }
    auto append = [&](QRgb pixel) {
        file += static_cast<char>(qBlue(pixel));
        file += static_cast<char>(qGreen(pixel));
        file += static_cast<char>(qRed(pixel));
        if (alpha)
            file += static_cast<char>(qAlpha(pixel));
    };
    for (size_t at = 0; at < pixels.size();) {
        size_t run = 1;
        while (at + run < pixels.size() && run < 128 && pixels[at + run] == pixels[at])
            ++run;
        if (run > 1) {
            file += static_cast<char>(0x80 | (run - 1));
            append(pixels[at]);
            at += run;
            continue;
        }
        size_t raw = 1;
        while (at + raw < pixels.size() && raw < 128 && pixels[at + raw] != pixels[at + raw - 1])
            ++raw;
        file += static_cast<char>(raw - 1);
        for (size_t i = 0; i < raw; ++i)
            append(pixels[at + i]);
        at += raw;
    }
    return file;
}

}

TEST(Pictures, AFileIsDecodedOnTheCallersThreadScaledToFitWithItsAspectKept)
{
    Watchdog watchdog("GetBitmap");
    TemporaryFolder folder;
    QImage original = Pattern(1280, 1024);
    std::string path = WritePng(folder, "wide.png", original);

    int32 width = 0;
    int32 height = 0;
    std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str(), 96, 60, &width, &height));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 74, 59));  // 75 by 60: 5 to 4, as the image
    QImage expected = original.scaled(96, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(ImageOf(*bitmap) == expected);

    // A picture smaller than the room is not enlarged; no bound is none.
    QImage small = Pattern(20, 10);
    std::string smallPath = WritePng(folder, "small.png", small);
    bitmap.reset(BTranslationUtils::GetBitmap(smallPath.c_str(), 96, 60));
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(ImageOf(*bitmap) == small.convertToFormat(QImage::Format_ARGB32));
    bitmap.reset(BTranslationUtils::GetBitmap(path.c_str(), 0, 0));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 1279, 1023));

    // What is no picture, or not there, gives none, and no size.
    testing_support::WriteFile(folder / "text.png", "not a picture");
    width = -1;
    EXPECT_EQ(BTranslationUtils::GetBitmap((folder / "text.png").c_str(), 96, 60, &width), nullptr);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(BTranslationUtils::GetBitmap((folder / "missing.png").c_str(), 96, 60), nullptr);
    EXPECT_EQ(BTranslationUtils::GetBitmap("", 96, 60), nullptr);
}

TEST(Pictures, ARunLengthTargaIsReadPixelForPixelAndADamagedOneIsNone)
{
    Watchdog watchdog("RunLengthTarga");
    TemporaryFolder folder;
    // Bands of one colour give runs, some across rows; the pattern raw
    // packets.
    QImage image = Pattern(150, 40).convertToFormat(QImage::Format_ARGB32);
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 150; ++x)
            image.setPixel(x, y, y < 15 ? qRgba(10, 200, 30, 255) : qRgba(250, 250, 250, 128));
    struct Case {
        const char* what;
        bool alpha;
        bool topFirst;
    };
    for (const Case& test : { Case { "24 bits, bottom up", false, false }, Case { "32 bits, bottom up", true, false },
             Case { "24 bits, top first", false, true } }) {
        SCOPED_TRACE(test.what);
        QImage expected = test.alpha ? image : image.convertToFormat(QImage::Format_RGB32).convertToFormat(
                                                  QImage::Format_ARGB32);
        std::string path = folder / "image.tga";
        std::string file = RunLengthTarga(expected, test.alpha, test.topFirst);
        testing_support::WriteFile(path, file);
        int32 width = 0;
        int32 height = 0;
        std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str(), 0, 0, &width, &height));
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(width, 150);
        EXPECT_EQ(height, 40);
        EXPECT_TRUE(ImageOf(*bitmap) == expected);

        // Cut short anywhere in its pixels, it is no picture.
        for (size_t cut : { file.size() - 1, file.size() / 2, static_cast<size_t>(19) }) {
            testing_support::WriteFile(path, file.substr(0, cut));
            EXPECT_EQ(BTranslationUtils::GetBitmap(path.c_str(), 0, 0), nullptr) << cut;
        }
    }
}

TEST(Pictures, APictureButtonShowsABitmapPixelForPixelAndTakesANewPicture)
{
    Watchdog watchdog("PictureButtonBitmap");
    auto* window = new RecordingWindow(BRect(100, 100, 300, 200), "pictures");
    auto* back = new BView(window->Bounds(), "back view", B_FOLLOW_ALL_SIDES, 0);
    window->AddChild(back);
    TemporaryFolder folder;
    QImage first = Pattern(40, 30);
    QImage second = Pattern(30, 40).mirrored(true, false);
    std::unique_ptr<BBitmap> firstBitmap(BTranslationUtils::GetBitmap(WritePng(folder, "a.png", first).c_str(), 0, 0));
    std::unique_ptr<BBitmap> secondBitmap(BTranslationUtils::GetBitmap(WritePng(folder, "b.png", second).c_str(), 0, 0));
    ASSERT_TRUE(firstBitmap && secondBitmap);

    BPicture picture;
    back->BeginPicture(&picture);
    back->DrawBitmap(firstBitmap.get(), BRect(5, 3, 44, 32));
    back->EndPicture();
    auto* button = new BPictureButton(BRect(10, 10, 70, 60), "image button", &picture, &picture, new BMessage('open'));
    back->AddChild(button);
    // The picture keeps the pixels.
    firstBitmap.reset();
    window->Show();
    window->Sync();
    QImage shown;
    OnDisplay([&] { shown = PeerOf<kit::qt::PictureButtonPeer>(button->Token())->grab().toImage(); });
    EXPECT_TRUE(shown.copy(5, 3, 40, 30).convertToFormat(QImage::Format_RGB32) == first) << "first picture";

    BPicture next;
    {
        WindowLock lock(window);
        back->BeginPicture(&next);
        // Clear of the button's edge, where its focus shows.
        back->DrawBitmap(secondBitmap.get(), BRect(3, 3, 32, 42));
        back->EndPicture();
        button->SetEnabledOff(&next);
    }
    window->Sync();
    OnDisplay([&] { shown = PeerOf<kit::qt::PictureButtonPeer>(button->Token())->grab().toImage(); });
    EXPECT_TRUE(shown.copy(3, 3, 30, 40).convertToFormat(QImage::Format_RGB32) == second) << "second picture";

    OnDisplay([&] { PeerOf<kit::qt::PictureButtonPeer>(button->Token())->click(); });
    ASSERT_TRUE(window->WaitFor(1));
    EXPECT_EQ(window->Messages()[0].what, static_cast<uint32>('open'));
    CloseWindow(window);
}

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
            for (int y = 0; y < pixels.height(); ++y)
                for (int x = 0; x < pixels.width(); ++x)
                    pixels.setPixel(x, y, (pixels.pixel(x, y) & 0xffffff) | (static_cast<QRgb>((x + y) % 256) << 24));
        }
        BBitmap bitmap(BRect(0, 0, c.size.width() - 1, c.size.height() - 1), B_RGBA32);
        std::memcpy(bitmap.Bits(), pixels.constBits(), static_cast<size_t>(pixels.sizeInBytes()));
        for (QSize drawn : { QSize(150, 100), QSize(420, 280) }) {
            SCOPED_TRACE(std::to_string(drawn.width()) + "x" + std::to_string(drawn.height()));
            BPicture picture;
            {
                WindowLock lock(window);
                back->BeginPicture(&picture);
                back->DrawBitmap(&bitmap, BRect(2, 2, drawn.width() + 1, drawn.height() + 1));
                back->EndPicture();
                button->SetEnabledOff(&picture);
            }
            window->Sync();
            // What Qt's own smooth scaling makes of the pixels, over the
            // button's colour.
            QImage expected(drawn, QImage::Format_RGB32);
            QImage scaled = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                .scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QImage shown;
            OnDisplay([&] {
                auto* peer = PeerOf<kit::qt::PictureButtonPeer>(button->Token());
                QImage backdrop = peer->grab().toImage().convertToFormat(QImage::Format_RGB32);
                expected.fill(backdrop.pixel(0, 0));
                QPainter painter(&expected);
                painter.drawImage(0, 0, c.transparent ? scaled : scaled.convertToFormat(QImage::Format_RGB32));
            });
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
    back->BeginPicture(&more);
    back->DrawString("Less...", BPoint(0, 20));
    back->DrawString("More...", BPoint(0, 20));
    back->EndPicture();
    back->BeginPicture(&less);
    back->DrawString("More...", BPoint(0, 20));
    back->DrawString("Less...", BPoint(0, 20));
    back->EndPicture();
    auto* button = new BPictureButton(BRect(10, 10, 50, 35), "more button", &more, &less, new BMessage('more'),
        B_TWO_STATE_BUTTON);
    auto* labelled = new BPictureButton(BRect(60, 10, 100, 35), "other button", &more, &less, new BMessage('othr'));
    labelled->SetLabel("Something else");
    back->AddChild(button);
    back->AddChild(labelled);
    window->Show();
    window->Sync();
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
    auto peer = [&] { return dynamic_cast<QCheckBox*>(TheDisplay().FindPeer(box->Token())->Widget()); };
    OnDisplay([&] {
        EXPECT_EQ(peer()->text().toStdString(), "Alpha");
        EXPECT_EQ(peer()->accessibleName().toStdString(), "Alpha");
        EXPECT_EQ(peer()->focusPolicy(), Qt::TabFocus);
        EXPECT_FALSE(peer()->isChecked());
        peer()->click();
    });
    ASSERT_TRUE(window->WaitFor(1));
    window->Sync();
    {
        WindowLock lock(window);
        EXPECT_EQ(box->Value(), 1);
    }
    OnDisplay([&] {
        EXPECT_TRUE(peer()->isChecked());
        // Space, with the keyboard focus on it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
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
    EXPECT_EQ(window->Messages().size(), 2u);
    CloseWindow(window);
}
