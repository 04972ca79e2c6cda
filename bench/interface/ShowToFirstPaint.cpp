// From Show() of a window with the main window's controls to its first
// paint, against a bare Qt window with the same widgets shown the same way
// (from another thread, through the display thread's queue), in one run;
// and the same window left with the More panel open (200 taller, the panel
// in its box) against it without.
#include "kit/app/Message.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/Window.h"
#include "kit/qt/Peer.h"
#include "kit/qt/QtBackend.h"
#include "kit/qt/QtDisplay.h"
#include "kit/interface/Picture.h"
#include "kit/interface/PictureButton.h"
#include "render/Scenecaster.h"
#include "settings/MoreChoices.h"
#include "ui/RDMorePanel.h"

#include "BareMainWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

// Three benchmarks each build a window, put a FirstPaint filter on the Qt application, show the
// window and wait until the filter has seen its first paint event. The display thread stamps the
// time in the FirstPaint object under its mutex, and the benchmark thread sleeps on its condition.
// The span goes to the benchmark library as manual time, RatioReporter keeps each figure by name,
// and main() divides them into two ratios. InstallDisplay() has to run first, since Display()
// casts the installed display to a QtDisplay.
kit::qt::QtDisplay& Display()
{
    return static_cast<kit::qt::QtDisplay&>(kit::Display());
}

// Set on the display thread at the first paint of anything in a window.
class FirstPaint : public QObject {
public:
    QWidget* window = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sits on the application and so sees events for other windows too.
        // widget->window() is the top-level ancestor, so the paint of a child such as a button
        // counts as well.
        if (event->type() == QEvent::Paint && widget && widget->window() == window) {
            std::lock_guard guard(mutex);
            // Later paints must not move the time. The clock is read before the event is passed
            // on, so the painting itself is not in the figure.
            if (!painted) {
                painted = true;
                at = std::chrono::steady_clock::now();
                done.notify_all();
            }
        }
        return QObject::eventFilter(watched, event);
    }
    std::chrono::steady_clock::time_point Wait()
    {
        std::unique_lock guard(mutex);
        done.wait(guard, [&] { return painted; });
        return at;
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool painted = false;
    std::chrono::steady_clock::time_point at;
};

BWindow* BuildKitWindow(Scenecaster* panelRunner = nullptr)
{
    // With the panel, the window is as the user left it open.
    float more = panelRunner ? 200 : 0;
    auto* window = new BWindow(BRect(50, 50, 350, 225 + more), "Scenecaster 1.0.1", B_TITLED_WINDOW, 0);
    auto* back = new BView(window->Bounds(), "back view", B_FOLLOW_ALL_SIDES, 0);
    back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    window->AddChild(back);
    auto* box = new BBox(BRect(6, 6, 294, 139 + more), nullptr, B_FOLLOW_ALL_SIDES);
    box->SetViewColor(234, 234, 234);
    back->AddChild(box);
    const char* labels[] = { "POV-Ray File:", "Image Size:", "Image Quality:", "Anti-Aliasing:", "Display:" };
    for (int i = 0; i < 5; ++i) {
        auto* menu = new BPopUpMenu(labels[i]);
        for (int item = 0; item < 8; ++item)
            menu->AddItem(new BMenuItem(std::to_string(item).c_str(), new BMessage('item')));
        // Rows are 25 apart and 20 tall: the tops are 5, 30, 55, 80 and 105, and the last row ends
        // at 125, just above the panel's top of 128.
        auto* field = new BMenuField(BRect(5, 5 + 25 * i, 255, 25 + 25 * i), labels[i], labels[i], menu, false);
        field->SetDivider(90);
        field->SetAlignment(B_ALIGN_RIGHT);
        box->AddChild(field);
    }
    if (panelRunner) {
        // With more at 200 the box is 288 wide and 333 tall inside, so the panel spans 3,128 to
        // 285,330 and the button 242,302 to 282,327, over the panel's lower right corner.
        BRect inside = box->Bounds();
        box->AddChild(new RDMorePanel(BRect(3, 128, inside.right - 3, inside.bottom - 3), box->ViewColor(),
            MoreChoices(), panelRunner));
        BPicture empty;
        box->AddChild(new BPictureButton(BRect(inside.right - 46, inside.bottom - 31, inside.right - 6,
                                             inside.bottom - 6),
            "more button", &empty, &empty, new BMessage('more'), B_TWO_STATE_BUTTON, B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM));
    }
    back->AddChild(new BButton(BRect(155, 145 + more, 245, 170 + more), "render button", "Render", new BMessage('rend')));
    back->AddChild(new BButton(BRect(55, 145 + more, 145, 170 + more), "edit button", "Edit", new BMessage('edit')));
    return window;
}


void ShowToPaint(benchmark::State& state, bool withPanel)
{
    Scenecaster runner;
    for (auto _ : state) {
        BWindow* window = BuildKitWindow(withPanel ? &runner : nullptr);
        FirstPaint paint;
        // Qt ignores an event filter that lives in another thread than the object it watches, so
        // the filter moves to the application's thread before it is installed.
        paint.moveToThread(QCoreApplication::instance()->thread());
        window->Sync();
        // The filter has to be in place before Show(), or the first paint could pass unseen and
        // Wait() would never return.
        Display().RunAndWait([&] {
            paint.window = Display().FindPeer(window->Token())->Widget();
            QCoreApplication::instance()->installEventFilter(&paint);
        });
        auto start = std::chrono::steady_clock::now();
        window->Show();
        auto painted = paint.Wait();
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
        // paint is a local of this iteration, so it must be off the application's filter list
        // before the iteration ends.
        Display().RunAndWait([&] { QCoreApplication::instance()->removeEventFilter(&paint); });
        window->Lock();
        window->Quit();
    }
}

void KitWindowShowToPaint(benchmark::State& state)
{
    ShowToPaint(state, false);
}

void KitWindowWithMorePanelShowToPaint(benchmark::State& state)
{
    ShowToPaint(state, true);
}

void BareQtWindowShowToPaint(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget* window = nullptr;
        FirstPaint paint;
        paint.moveToThread(QCoreApplication::instance()->thread());
        Display().RunAndWait([&] {
            window = BuildBareMainWindow();
            paint.window = window;
            QCoreApplication::instance()->installEventFilter(&paint);
        });
        auto start = std::chrono::steady_clock::now();
        Display().Post([window] { window->show(); });
        auto painted = paint.Wait();
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
        // A QWidget may only be destroyed on the application's thread, so the delete goes through
        // the display too.
        Display().RunAndWait([&] {
            QCoreApplication::instance()->removeEventFilter(&paint);
            delete window;
        });
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Cuts the name at the first slash, so that the settings the library appends, such as the
        // minimum time, drop out of the key.
        for (const Run& run : runs)
            seconds[run.benchmark_name().substr(0, run.benchmark_name().find('/'))] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Times in the benchmark's unit, microseconds for all three. Only ratios are taken from them,
    // so the three units have to stay alike.
    std::map<std::string, double> seconds;
};

}

BENCHMARK(KitWindowShowToPaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BareQtWindowShowToPaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(KitWindowWithMorePanelShowToPaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    // The offscreen platform paints like any other, without a screen's noise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    kit::qt::InstallDisplay();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double kit = reporter.seconds["KitWindowShowToPaint"];
    double bare = reporter.seconds["BareQtWindowShowToPaint"];
    // operator[] gives 0 for a benchmark that a filter left out; the ratio then stays 0 and is
    // reported as missed. With 1100 and 1000 microseconds it is 1.10, which meets the goal.
    double ratio = bare > 0 ? kit / bare : 0;
    std::printf("show to first paint, kit window vs bare Qt window: %.2fx (goal <= 1.15x: %s)\n", ratio,
        ratio > 0 && ratio <= 1.15 ? "met" : "missed");
    double withPanel = reporter.seconds["KitWindowWithMorePanelShowToPaint"];
    double panelRatio = kit > 0 ? withPanel / kit : 0;
    std::printf("show to first paint, kit window with the More panel open vs without: %.2fx (goal <= 1.05x: %s)\n",
        panelRatio, panelRatio > 0 && panelRatio <= 1.05 ? "met" : "missed");
    benchmark::Shutdown();
    kit::Display().Shutdown();
    return 0;
}
