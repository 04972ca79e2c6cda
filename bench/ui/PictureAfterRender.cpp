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
// thread, and stops at the label's paint. The two take turns, round by
// round, and their medians are compared.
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

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

// The panel's way: the window told of the end, the picture painted.
class PanelRounds {
public:
    PanelRounds()
    {
        window = new PanelWindow(&runner);
        window->Show();
        window->Sync();
        window->Lock();
        auto* picture = dynamic_cast<BPictureButton*>(window->FindView("last image"));
        BRect bounds = picture->Bounds();
        room = QSize(static_cast<int>(bounds.Width()) + 1, static_cast<int>(bounds.Height()) + 1);
        window->Unlock();
        // Made once the display runs: Qt takes the thread that makes its
        // first object for its main thread.
        paints = std::make_unique<Paints>();
        paints->moveToThread(QCoreApplication::instance()->thread());
        Display().RunAndWait([&] {
            paints->widget = Display().FindPeer(picture->Token())->Widget();
            QCoreApplication::instance()->installEventFilter(paints.get());
        });
    }
    ~PanelRounds()
    {
        Display().RunAndWait([&] { QCoreApplication::instance()->removeEventFilter(paints.get()); });
        window->Lock();
        window->Quit();
    }

    double Round(const std::string& image)
    {
        int seen = paints->Count();
        BMessage ended(RenderEnded);
        ended.AddString("image", image.c_str());
        window->PostMessage(&ended);
        std::chrono::steady_clock::time_point painted;
        for (;;) {
            painted = paints->WaitBeyond(seen);
            seen = paints->Count();
            window->Lock();
            bool shown = window->panel->ImagePath() == image;
            window->Unlock();
            if (shown)
                break;
        }
        std::lock_guard guard(window->mutex);
        return std::chrono::duration<double>(painted - window->started).count();
    }

    // The room the panel gives the picture.
    QSize Room() const { return room; }

private:
    Scenecaster runner;
    QSize room;
    PanelWindow* window;
    std::unique_ptr<Paints> paints;
};

// Qt alone: read, scaled and shown on the display thread, from a post.
class QtRounds {
public:
    explicit QtRounds(QSize room)
        : fit(room)
    {
        paints = std::make_unique<Paints>();
        paints->moveToThread(QCoreApplication::instance()->thread());
        Display().RunAndWait([&] {
            window = new QWidget;
            // Beside the panel's window, not over it.
            window->setGeometry(400, 50, 300, 370);
            label = new QLabel(window);
            label->setGeometry(14, 140, fit.width(), fit.height());
            window->show();
            paints->widget = label;
            QCoreApplication::instance()->installEventFilter(paints.get());
        });
    }
    ~QtRounds()
    {
        Display().RunAndWait([&] {
            QCoreApplication::instance()->removeEventFilter(paints.get());
            delete window;
        });
    }

    double Round(const std::string& path)
    {
        QString image = QString::fromStdString(path);
        int seen = paints->Count();
        auto start = std::chrono::steady_clock::now();
        QLabel* shownIn = label;
        QSize size = fit;
        Display().Post([shownIn, image, size] {
            QImageReader reader(image);
            QImage decoded = reader.read();
            shownIn->setPixmap(
                QPixmap::fromImage(decoded.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        });
        auto painted = paints->WaitBeyond(seen);
        return std::chrono::duration<double>(painted - start).count();
    }

private:
    QSize fit;
    QWidget* window = nullptr;
    QLabel* label = nullptr;
    std::unique_ptr<Paints> paints;
};

std::vector<double> panelTimes;
std::vector<double> qtTimes;

// Both ways by turns, so that what else the machine does weighs on both
// alike; each round a new file of the two copies.
void PictureAfterRenderByTurns(benchmark::State& state)
{
    // The panel's window starts the display.
    PanelRounds panel;
    QtRounds qt(panel.Room());
    int round = 0;
    for (auto _ : state) {
        const std::string& image = *images[round++ % 2];
        double panelSeconds = panel.Round(image);
        double qtSeconds = qt.Round(image);
        panelTimes.push_back(panelSeconds);
        qtTimes.push_back(qtSeconds);
        state.SetIterationTime(panelSeconds);
    }
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

BENCHMARK(PictureAfterRenderByTurns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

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
    benchmark::RunSpecifiedBenchmarks();
    double panel = Median(panelTimes) * 1000;
    double bare = Median(qtTimes) * 1000;
    double ratio = bare > 0 ? panel / bare : 0;
    std::printf("1280x1024 PNG, render's end to picture painted, median: panel %.1f ms vs Qt alone %.1f ms: %.2fx "
                "(goal <= 1.1x: %s)\n",
        panel, bare, ratio, ratio > 0 && ratio <= 1.1 ? "met" : "missed");
    benchmark::Shutdown();
    kit::Display().Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
