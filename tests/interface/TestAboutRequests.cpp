// Every window of an application lets the user ask for the about window:
// F1, or the entry of the menu a right click opens. The request goes to the
// application, as B_ABOUT_REQUESTED, and the window shows the application's
// icon.
#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/interface/Button.h"
#include "kit/interface/AppFileInfo.h"
#include "kit/storage/Resources.h"

#include "InterfaceTesting.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>

#include <iterator>
#include <mutex>
#include <thread>

using namespace interface_testing;
using testing_support::Watchdog;

namespace {

// Keeps count of the about requests and of the thread that handled them.
class AboutProbe : public BApplication {
public:
    // The signature names the application to the kit. The name shown in the menu comes from the
    // version resource instead.
    AboutProbe()
        : BApplication("application/x-vnd.kit-about-probe")
    {
    }

    // Runs on whichever thread the kit calls it from, while the test polls from another, so both
    // fields change under one lock. A null name makes find_thread give the calling thread.
    void AboutRequested() override
    {
        std::lock_guard guard(mutex);
        ++requests;
        handledOn = find_thread(nullptr);
    }

    int Requests()
    {
        std::lock_guard guard(mutex);
        return requests;
    }

    // Tells of the latest request only, as each one overwrites the thread before it.
    thread_id HandledOn()
    {
        std::lock_guard guard(mutex);
        return handledOn;
    }

private:
    std::mutex mutex;
    int requests = 0;
    // Stays -1 until a request has been handled, so a run without one cannot match a real thread.
    thread_id handledOn = -1;
};

// One plain colour is enough: the test looks at the sizes of the window's icon, not at its pixels.
QByteArray Png(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(qRgb(40, 120, 200));
    return PngOf(image);
}

// The probe's name and icons, as an executable registers them at start-up.
void RegisterProbeResources()
{
    // The table holds bare pointers into these arrays. Like the table they are static, so the
    // pointers stay good after this function returns.
    static const QByteArray large = Png(32);
    static const QByteArray mini = Png(16);
    static constexpr version_info version = { 1, 0, 0, B_APPV_FINAL, 0, "Probe", "" };
    static const kit::ResourceEntry table[] = {
        { B_VERSION_INFO_TYPE, 1, kit::kVersionResource, &version, sizeof version },
        { B_LARGE_ICON_TYPE, 101, kit::kLargeIconResource, large.constData(), static_cast<size_t>(large.size()) },
        { B_MINI_ICON_TYPE, 101, kit::kMiniIconResource, mini.constData(), static_cast<size_t>(mini.size()) },
    };
    static std::once_flag once;
    // A second call in the same process registers nothing more.
    std::call_once(once, [] { kit::RegisterResources(table, std::size(table)); });
}

void PressF1(QWidget* widget)
{
    // sendEvent delivers at once and does not take the event over, so it can live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

}

TEST(AboutRequests, F1AndTheWindowMenuAskTheApplicationForItsAboutWindow)
{
    Watchdog watchdog("AboutRequests");
    // Comes before the application and its window are made, so the name and the icons are there
    // whenever either looks for them.
    RegisterProbeResources();
    AboutProbe application;
    RecordingWindow* window = nullptr;
    QString label;
    QKeySequence shortcut;
    bool menuShown = false;
    QList<QSize> iconSizes;
    // Run() keeps the main thread until the application quits, so a second thread plays the user.
    // What it and the display write into the captured variables is read only after join().
    std::thread user([&] {
        window = new RecordingWindow(BRect(40, 40, 240, 140), "asking");
        auto* button = new BButton(BRect(10, 10, 90, 35), "button", "Press", new BMessage('pres'));
        window->AddChild(button);
        window->Show();
        window->Sync();
        OnDisplay([&] { PressF1(TheDisplay().FindPeer(window->Token())->Widget()); });
        // Each way of asking is waited for before the next is tried, so the count goes 1, 2, 3 and
        // each step accounts for one request.
        Eventually([&] { return application.Requests() == 1; });
        // A button that has the focus does not take F1; it goes up to the
        // window.
        OnDisplay([&] { PressF1(PeerOf<kit::qt::ButtonPeer>(button->Token())); });
        Eventually([&] { return application.Requests() == 2; });

        OnDisplay([&] {
            QWidget* peer = TheDisplay().FindPeer(window->Token())->Widget();
            // The button covers 10 to 90 across and 10 to 35 down, so (150, 80) falls on the bare
            // window.
            QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(150, 80), peer->mapToGlobal(QPoint(150, 80)));
            QApplication::sendEvent(peer, &rightClick);
            auto* menu = peer->findChild<QMenu*>("window menu");
            // Leaving here keeps menuShown false and the label empty, so a missing menu or an
            // extra entry fails the expectations at the end instead of crashing the display.
            if (menu == nullptr || menu->actions().size() != 1)
                return;
            menuShown = menu->isVisible();
            label = menu->actions().at(0)->text();
            shortcut = menu->actions().at(0)->shortcut();
            menu->actions().at(0)->trigger();
            menu->close();
            iconSizes = peer->windowIcon().availableSizes();
        });
        Eventually([&] { return application.Requests() == 3; });
        CloseWindow(window);
        // Ends Run() on the main thread, once the last request has been counted.
        application.PostMessage(B_QUIT_REQUESTED);
    });
    application.Run();
    user.join();

    EXPECT_EQ(application.Requests(), 3);
    // Checks the request from the menu, the last one handled.
    EXPECT_EQ(application.HandledOn(), application.Thread());
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(label, "About Probe...");
    EXPECT_EQ(shortcut, QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(iconSizes.contains(QSize(16, 16)));
    EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));
}
