// The picture of a 4000x3000 image redrawn on the display thread as the
// window that shows it is resized, the way the More panel redraws it: the
// window's thread fits the picture to the button's new size and records it
// anew around the same decoded pixels, and the display paints it, scaling
// the pixels once for that size. The clock runs inside the button's paint
// alone, on the display thread; the goal is a frame at 60 Hz.
//
// The panel decodes no picture larger than the largest screen, so a bitmap
// this large is drawn only on a screen this large: the worst the display
// meets. Three ways, each with opaque pixels (POV-Ray's image without
// alpha) and with transparent ones (+UA):
// - a new size, each round: a drag that resizes the window;
// - a new image at the same size: the first paints after a render, the
//   one while its pixels are prepared aside and the one that draws them;
// - the same size again: a paint the window system asks for (exposure).
#include "kit/interface/Bitmap.h"
#include "kit/interface/Picture.h"
#include "kit/interface/PictureButton.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/app/Message.h"
#include "kit/qt/Peer.h"
#include "kit/qt/QtBackend.h"
#include "kit/qt/QtDisplay.h"
#include "ui/PictureFit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int32 ImageWidth = 4000;
constexpr int32 ImageHeight = 3000;
constexpr double FrameAt60Hz = 1000.0 / 60.0;

kit::qt::QtDisplay& Display()
{
    return static_cast<kit::qt::QtDisplay&>(kit::Display());
}

// Times each paint of one widget, on the display thread: the filter paints
// the widget itself, between two readings of the clock.
class PaintClock : public QObject {
public:
    QWidget* widget = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || watched != widget)
            return QObject::eventFilter(watched, event);
        auto start = std::chrono::steady_clock::now();
        static_cast<QObject*>(widget)->event(event);
        auto end = std::chrono::steady_clock::now();
        std::lock_guard guard(mutex);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        painted.notify_all();
        return true;
    }

    int Count()
    {
        std::lock_guard guard(mutex);
        return static_cast<int>(milliseconds.size());
    }
    // The longest of the next paints after seen, once there have been that
    // many.
    double WaitBeyond(int seen, int paints)
    {
        std::unique_lock guard(mutex);
        painted.wait(guard, [&] { return static_cast<int>(milliseconds.size()) >= seen + paints; });
        return *std::max_element(milliseconds.begin() + seen, milliseconds.begin() + seen + paints);
    }

private:
    std::mutex mutex;
    std::condition_variable painted;
    std::vector<double> milliseconds;
};

// A render's image: a gradient with detail, as a picture's pixels are, and
// full or partial alpha.
std::unique_ptr<BBitmap> Image(bool transparent, uint8 tint)
{
    auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, ImageWidth - 1, ImageHeight - 1), B_RGBA32);
    auto* pixels = static_cast<uint8*>(bitmap->Bits());
    for (int32 y = 0; y < ImageHeight; ++y) {
        for (int32 x = 0; x < ImageWidth; ++x) {
            uint8* pixel = pixels + (static_cast<size_t>(y) * ImageWidth + x) * 4;
            pixel[0] = static_cast<uint8>(x * 255 / ImageWidth);
            pixel[1] = static_cast<uint8>(((x / 16 + y / 16) % 2) * 200 + tint);
            pixel[2] = static_cast<uint8>(y * 255 / ImageHeight);
            pixel[3] = transparent ? static_cast<uint8>(128 + (x + y) % 128) : 255;
        }
    }
    return bitmap;
}

// A window with the picture button alone, resized by the benchmark as the
// panel resizes its button.
class PictureWindow {
public:
    PictureWindow()
    {
        window = new BWindow(BRect(40, 40, 1540, 1140), "picture redraw", B_TITLED_WINDOW, 0);
        auto* back = new BView(window->Bounds(), "back view", B_FOLLOW_ALL_SIDES, 0);
        window->AddChild(back);
        BPicture empty;
        button = new BPictureButton(BRect(5, 5, 69, 49), "last image", &empty, &empty, new BMessage('open'));
        back->AddChild(button);
        window->Show();
        window->Sync();
        clock = std::make_unique<PaintClock>();
        clock->moveToThread(QCoreApplication::instance()->thread());
        Display().RunAndWait([&] {
            clock->widget = Display().FindPeer(button->Token())->Widget();
            clock->widget->installEventFilter(clock.get());
        });
    }
    ~PictureWindow()
    {
        Display().RunAndWait([&] { clock->widget->removeEventFilter(clock.get()); });
        window->Lock();
        window->Quit();
    }

    // The button at that size showing the bitmap as large as it allows; the
    // longest of the paints that follow. A new large bitmap takes two: one
    // while its pixels are prepared aside, which draws nothing of them, and
    // the one that draws them.
    double Show(const BBitmap* bitmap, float width, float height, int paints = 1)
    {
        int seen = clock->Count();
        window->Lock();
        button->ResizeTo(width, height);
        BRect own = bitmap->Bounds();
        BRect shown = FitPicture(button->Bounds(), static_cast<int32>(own.Width()) + 1,
            static_cast<int32>(own.Height()) + 1);
        BPicture picture;
        button->BeginPicture(&picture);
        button->DrawBitmap(bitmap, shown);
        button->EndPicture();
        button->SetEnabledOff(&picture);
        button->SetEnabledOn(&picture);
        window->Unlock();
        return clock->WaitBeyond(seen, paints);
    }

    // A paint with nothing changed, as an exposure asks for.
    double Repaint()
    {
        int seen = clock->Count();
        Display().Post([widget = clock->widget] { widget->update(); });
        return clock->WaitBeyond(seen, 1);
    }

private:
    BWindow* window;
    BPictureButton* button;
    std::unique_ptr<PaintClock> clock;
};

std::unique_ptr<PictureWindow> shownIn;
std::unique_ptr<BBitmap> images[2][2];  // [transparent][which]
std::map<std::string, std::vector<double>> times;

// Rooms from the least open panel's to the largest window's, in steps as a
// drag gives them.
float RoomWidth(int step)
{
    return 64 + static_cast<float>(step % 40) * 30;
}

float RoomHeight(int step)
{
    return 44 + static_cast<float>(step % 40) * 19;
}

void Record(benchmark::State& state, const std::string& name, double milliseconds)
{
    times[name].push_back(milliseconds);
    state.SetIterationTime(milliseconds / 1000.0);
}

void NewSize(benchmark::State& state)
{
    bool transparent = state.range(0) != 0;
    std::string name = std::string("new size, ") + (transparent ? "transparent" : "opaque");
    const BBitmap* image = images[transparent][0].get();
    // Prepared once, as the image's first paint does it.
    shownIn->Show(image, 300, 200, 2);
    int step = 0;
    for (auto _ : state) {
        ++step;
        Record(state, name, shownIn->Show(image, RoomWidth(step), RoomHeight(step)));
    }
}

void NewImage(benchmark::State& state)
{
    bool transparent = state.range(0) != 0;
    std::string name = std::string("new image, ") + (transparent ? "transparent" : "opaque");
    int round = 0;
    for (auto _ : state) {
        const BBitmap* image = images[transparent][round++ % 2].get();
        Record(state, name, shownIn->Show(image, 1264, 780, 2));
    }
}

void SameSize(benchmark::State& state)
{
    bool transparent = state.range(0) != 0;
    std::string name = std::string("same size, ") + (transparent ? "transparent" : "opaque");
    shownIn->Show(images[transparent][0].get(), 1264, 780, 2);
    for (auto _ : state)
        Record(state, name, shownIn->Repaint());
}

BENCHMARK(NewSize)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(80);
BENCHMARK(NewImage)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SameSize)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

}

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    kit::qt::InstallDisplay();
    for (int transparent = 0; transparent < 2; ++transparent) {
        for (int which = 0; which < 2; ++which)
            images[transparent][which] = Image(transparent != 0, static_cast<uint8>(which * 40));
    }
    shownIn = std::make_unique<PictureWindow>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    shownIn.reset();
    for (const auto& [name, values] : times) {
        double worst = *std::max_element(values.begin(), values.end());
        std::printf("4000x3000 picture redrawn on the display thread, %s: median %.1f ms, 95th percentile %.1f ms, "
                    "longest %.1f ms (goal < %.1f ms, a frame at 60 Hz: %s)\n",
            name.c_str(), Percentile(values, 0.5), Percentile(values, 0.95), worst, FrameAt60Hz,
            worst < FrameAt60Hz ? "met" : "missed");
    }
    benchmark::Shutdown();
    kit::Display().Shutdown();
    return 0;
}
