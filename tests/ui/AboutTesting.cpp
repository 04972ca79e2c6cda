#include "AboutTesting.h"

#include "app/AppResources.h"
#include "kit/app/AppDefs.h"
#include "ui/RDAboutWin.h"
#include "ui/RDWin.h"

#include "InterfaceTesting.h"
#include "StandIn.h"

#include <QWidget>

#include <thread>

namespace about_testing {

using interface_testing::OnDisplay;
using interface_testing::TheDisplay;

AboutFixture::AboutFixture()
{
    RegisterAppResources();
}

void AboutFixture::RunWhile(Raydock& application, const std::function<void()>& user)
{
    std::thread player([&] {
        user();
        application.PostMessage(B_QUIT_REQUESTED);
    });
    application.Run();
    player.join();
}

BWindow* AboutFixture::AttachMainWindow(Raydock& application)
{
    // The application's own main window, at its first frame: the settings
    // of a fresh home folder hold none.
    return application.mainWindow;
}

RDAboutWin* AboutFixture::AboutWindowOf(Raydock& application)
{
    application.Lock();
    RDAboutWin* window = application.aboutWindow;
    application.Unlock();
    return window;
}

RDAboutWin* AboutFixture::RequestAbout(Raydock& application, BPoint where)
{
    // NOTE: a window already shown at where would satisfy the wait before
    // the application has handled the request, and the request's Show
    // could then come after what the test does next. Moved away first, the
    // window is back at where only once the request has been handled.
    if (RDAboutWin* shown = AboutWindowOf(application))
        shown->MoveTo(where.x + 101, where.y + 57);
    application.PostMessage(B_ABOUT_REQUESTED);
    return ShownAt(application, where);
}

RDAboutWin* AboutFixture::ShownAt(Raydock& application, BPoint where)
{
    RDAboutWin* window = nullptr;
    testing_support::WaitUntil([&] {
        window = AboutWindowOf(application);
        return window && window->Frame().LeftTop() == where && ShownOnScreen(window);
    });
    return window;
}

QWidget* WidgetOf(BWindow* window)
{
    return TheDisplay().FindPeer(window->Token())->Widget();
}

namespace {

bool HiddenInTheKit(BWindow* window)
{
    window->Lock();
    bool hidden = window->IsHidden();
    window->Unlock();
    return hidden;
}

bool VisibleOnTheDisplay(BWindow* window)
{
    window->Sync();
    bool visible = false;
    OnDisplay([&] { visible = WidgetOf(window)->isVisible(); });
    return visible;
}

}

bool ShownOnScreen(BWindow* window)
{
    return !HiddenInTheKit(window) && VisibleOnTheDisplay(window);
}

bool HiddenOnScreen(BWindow* window)
{
    return HiddenInTheKit(window) && !VisibleOnTheDisplay(window);
}

}
