// From the end of a render to the picture of its 1280x1024 PNG painted in
// the More panel, against the same file loaded, scaled and painted with Qt
// alone. The image is POV-Ray's own, rendered once before the runs.
//
// The panel's clock starts where the main window learns that POV-Ray has
// ended, in its handling of ZV_RENDER_DONE: the panel is told the render
// ended with that image, its loader decodes and scales it off the window's
// thread, and the clock stops at the first paint of the picture button
// showing it. Qt alone does the same work on the display thread (read,
// scale with the aspect kept, show in a label) from a post of another
// thread, and stops at the label's paint.
#include "kit/app/Message.h"
#include "kit/interface/PictureButton.h"
#include "kit/interface/Window.h"
#include "kit/qt/Peer.h"
#include "kit/qt/QtBackend.h"
#include "kit/qt/QtDisplay.h"
#include "render/Scenecaster.h"
#include "settings/MoreChoices.h"
#include "ui/RDMorePanel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace {

constexpr uint32 RenderEnded = 'rend';

kit::qt::QtDisplay& Display()
{
    return static_cast<kit::qt::QtDisplay&>(kit::Display());
}

// Notes, on the display thread, each paint of one widget.
class Paints : public QObject {
public:
    QWidget* widget = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == widget) {
            std::lock_guard guard(mutex);
            ++count;
            at = std::chrono::steady_clock::now();
            changed.notify_all();
        }
        return QObject::eventFilter(watched, event);
    }
    int Count()
    {
        std::lock_guard guard(mutex);
        return count;
    }
    // The time of the last paint, once there are more than seen.
    std::chrono::steady_clock::time_point WaitBeyond(int seen)
    {
        std::unique_lock guard(mutex);
        changed.wait(guard, [&] { return count > seen; });
        return at;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    std::chrono::steady_clock::time_point at;
};

// The main window's part in it: the panel, told of the end as the window
// tells it, and the panel's own messages handed to it.
class PanelWindow : public BWindow {
public:
    PanelWindow(Scenecaster* runner)
        : BWindow(BRect(50, 50, 350, 420), "Scenecaster 1.0.1", B_TITLED_WINDOW, 0)
    {
        auto* back = new BView(Bounds(), "back view", B_FOLLOW_ALL_SIDES, 0);
        AddChild(back);
        panel = new RDMorePanel(BRect(9, 134, 291, 336), rgb_color { 234, 234, 234, 255 }, MoreChoices(), runner);
        back->AddChild(panel);
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->what == RenderEnded) {
            std::lock_guard guard(mutex);
            started = std::chrono::steady_clock::now();
            const char* image = "";
            message->FindString("image", &image);
            panel->RenderEnded(true, image);
            return;
        }
        if (!panel->Handle(message))
            BWindow::MessageReceived(message);
    }

    RDMorePanel* panel;
    std::mutex mutex;
    std::chrono::steady_clock::time_point started;
};

std::string* images[2];

std::string RenderImage(const std::filesystem::path& folder)
{
    std::string scene = (folder / "picture.pov").string();
    std::filesystem::copy_file(SCENECASTER_SOURCE_DIR "/resources/scenes/scenecaster-demo.pov", scene);
    std::string command = "cd '" + folder.string() + "' && /usr/bin/povray +Ipicture.pov +W1280 +H1024 +FN -D "
        "-GA > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return {};
    return (folder / "picture.png").string();
}

void PanelPictureAfterRender(benchmark::State& state)
{
    Scenecaster runner;
    auto* window = new PanelWindow(&runner);
    window->Show();
    window->Sync();
    BPictureButton* picture = nullptr;
    {
        window->Lock();
        picture = dynamic_cast<BPictureButton*>(window->FindView("last image"));
        window->Unlock();
    }
    Paints paints;
    paints.moveToThread(QCoreApplication::instance()->thread());
    Display().RunAndWait([&] {
        paints.widget = Display().FindPeer(picture->Token())->Widget();
        QCoreApplication::instance()->installEventFilter(&paints);
    });
    int round = 0;
    for (auto _ : state) {
        // Two copies of the file by turns, so that each round shows a new
        // image.
        const std::string& image = *images[round++ % 2];
        int seen = paints.Count();
        BMessage ended(RenderEnded);
        ended.AddString("image", image.c_str());
        window->PostMessage(&ended);
        std::chrono::steady_clock::time_point painted;
        for (;;) {
            painted = paints.WaitBeyond(seen);
            seen = paints.Count();
            window->Lock();
            bool shown = window->panel->ImagePath() == image;
            window->Unlock();
            if (shown)
                break;
        }
        std::lock_guard guard(window->mutex);
        state.SetIterationTime(std::chrono::duration<double>(painted - window->started).count());
    }
    Display().RunAndWait([&] { QCoreApplication::instance()->removeEventFilter(&paints); });
    window->Lock();
    window->Quit();
}

void QtAlonePictureOfFile(benchmark::State& state)
{
    BRect room = RDMorePanel::PictureFrame();
    QSize fit(static_cast<int>(room.Width()) + 1, static_cast<int>(room.Height()) + 1);
    QWidget* window = nullptr;
    QLabel* label = nullptr;
    Paints paints;
    paints.moveToThread(QCoreApplication::instance()->thread());
    Display().RunAndWait([&] {
        window = new QWidget;
        window->resize(300, 370);
        label = new QLabel(window);
        label->setGeometry(14, 140, fit.width(), fit.height());
        window->show();
        paints.widget = label;
        QCoreApplication::instance()->installEventFilter(&paints);
    });
    int round = 0;
    for (auto _ : state) {
        QString image = QString::fromStdString(*images[round++ % 2]);
        int seen = paints.Count();
        auto start = std::chrono::steady_clock::now();
        Display().Post([label, image, fit] {
            QImageReader reader(image);
            QImage decoded = reader.read();
            label->setPixmap(QPixmap::fromImage(decoded.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        });
        auto painted = paints.WaitBeyond(seen);
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    }
    Display().RunAndWait([&] {
        QCoreApplication::instance()->removeEventFilter(&paints);
        delete window;
    });
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            seconds[run.benchmark_name().substr(0, run.benchmark_name().find('/'))] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}

BENCHMARK(PanelPictureAfterRender)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(QtAlonePictureOfFile)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folderTemplate[] = "/tmp/bench-picture-XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr)
        return 1;
    std::filesystem::path folder(folderTemplate);
    std::string rendered = RenderImage(folder);
    if (rendered.empty()) {
        std::fprintf(stderr, "POV-Ray did not render the picture\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::string copy = (folder / "picture-copy.png").string();
    std::filesystem::copy_file(rendered, copy);
    images[0] = &rendered;
    images[1] = &copy;

    kit::qt::InstallDisplay();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double panel = reporter.seconds["PanelPictureAfterRender"];
    double bare = reporter.seconds["QtAlonePictureOfFile"];
    double ratio = bare > 0 ? panel / bare : 0;
    std::printf("1280x1024 PNG, render's end to picture painted, panel %.1f ms vs Qt alone %.1f ms: %.2fx "
                "(goal <= 1.1x: %s)\n",
        panel, bare, ratio, ratio > 0 && ratio <= 1.1 ? "met" : "missed");
    benchmark::Shutdown();
    kit::Display().Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
