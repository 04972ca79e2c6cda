#include "kit/qt/QtDisplay.h"

#include "kit/qt/AlertContent.h"
#include "kit/qt/ViewAccessibility.h"
#include "kit/qt/ApplicationIdentity.h"
#include "kit/qt/Conversions.h"
#include "kit/qt/FilePanelPeer.h"
#include "kit/qt/FocusStyle.h"
#include "kit/qt/PlatformChoice.h"
#include "kit/qt/ViewPeers.h"
#include "kit/qt/WindowPeer.h"

#include "kit/app/LaunchArguments.h"
#include "kit/kernel/System.h"

#include <QAccessible>
#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyle>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

namespace kit::qt {

namespace {

// Set on the display thread while a session runs; read from any thread.
std::atomic<QtDisplay*> current { nullptr };

}

QtDisplay::QtDisplay()
{
    int ends[2];
    auto made = sys::pipe2(ends, O_NONBLOCK);
    if (!made.Ok()) {
        // A display nothing can wake would never show a window.
        std::fprintf(stderr, "kit: the display cannot start: %s\n", made.error.Describe().c_str());
        std::abort();
    }
    m_wakeRead = ends[0];
    m_wakeWrite = ends[1];
}

QtDisplay::~QtDisplay()
{
    Shutdown();
    {
        std::lock_guard guard(m_mutex);
        m_threadEnding = true;
    }
    m_sessionChanged.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    sys::close(m_wakeRead);
    sys::close(m_wakeWrite);
}

QtDisplay* QtDisplay::Current()
{
    return current.load();
}

bool QtDisplay::OnDisplayThread() const
{
    // Only the display thread can find its own id here; any other thread
    // sees another id, or none yet.
    return current.load() == this && m_displayThread.load() == std::this_thread::get_id();
}

void QtDisplay::EnsureRunning()
{
    std::unique_lock guard(m_mutex);
    if (!m_running) {
        m_running = true;
        m_started = false;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { ThreadMain(); });
        m_sessionChanged.notify_all();
    }
    m_ready.wait(guard, [this] { return m_started; });
}

void QtDisplay::ThreadMain()
{
    m_displayThread.store(std::this_thread::get_id());
    for (;;) {
        {
            std::unique_lock guard(m_mutex);
            m_sessionChanged.wait(guard, [this] { return m_threadEnding || (m_running && !m_started); });
            if (m_threadEnding)
                return;
        }
        RunSession();
        {
            std::lock_guard guard(m_mutex);
            m_sessionOver = true;
        }
        m_sessionChanged.notify_all();
    }
}

void QtDisplay::RunSession()
{
    // The environment is read through Qt, under the lock Qt's own reads
    // and writes of it take.
    QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    QByteArray x11 = qgetenv("DISPLAY");
    std::vector<std::string> arguments = { ProgramName() };
    for (std::string& option :
        PlatformArguments(OwnLaunchArguments().display, chosen.constData(), wayland.constData(), x11.constData()))
        arguments.push_back(std::move(option));
    // Qt keeps argc and argv, and takes the options it knows out of them,
    // for the application's life.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());
    QApplication application(argc, argv.data());
    // The application decides when it ends, not the last window.
    application.setQuitOnLastWindowClosed(false);
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);
    // The application takes the style and frees it with itself.
    QApplication::setStyle(new FocusStyle(QApplication::style()->name()));
    QAccessible::installFactory(ViewAccessibility);

    // A byte written before the session began, or left by the one before,
    // only makes the first look at the queue come sooner. The queue is
    // drained from Qt's own queue of posted events, behind whatever Qt has
    // posted until then (a deferred hide, a layout), so that a request that
    // waits returns after those too.
    QSocketNotifier wakeups(m_wakeRead, QSocketNotifier::Read);
    QObject::connect(&wakeups, &QSocketNotifier::activated, [this, &wakeups] {
        TakeWakeups();
        QMetaObject::invokeMethod(&wakeups, [this] { Drain(); }, Qt::QueuedConnection);
    });
    {
        std::lock_guard guard(m_mutex);
        current = this;
        m_panelBackground = FromQColor(QApplication::palette().color(QPalette::Window));
        m_placesWindows = PlatformPlacesWindows(QGuiApplication::platformName().toStdString());
        m_started = true;
    }
    m_ready.notify_all();

    QApplication::exec();

    Drain();
    // Whatever the program left behind goes before the application does.
    std::vector<Peer*> left;
    for (auto& [id, peer] : m_peers) {
        if (dynamic_cast<WindowPeer*>(peer) || dynamic_cast<FilePanelPeer*>(peer))
            left.push_back(peer);
    }
    for (Peer* peer : left)
        delete peer;
    m_peers.clear();
    {
        std::lock_guard guard(m_mutex);
        current = nullptr;
    }
}

void QtDisplay::Post(std::function<void()> work)
{
    EnsureRunning();
    std::lock_guard guard(m_mutex);
    bool wasEmpty = m_queue.empty();
    m_queue.push_back(std::move(work));
    if (wasEmpty)
        WakeLocked();
}

void QtDisplay::WakeLocked()
{
    // A full pipe already holds a wake-up the display has yet to take.
    char byte = 1;
    sys::write(m_wakeWrite, &byte, 1);
}

void QtDisplay::TakeWakeups()
{
    // Taken before the queue is, so a request queued meanwhile writes a
    // byte of its own and is not missed.
    char bytes[64];
    while (sys::read(m_wakeRead, bytes, sizeof bytes).value > 0) {
    }
}

void QtDisplay::Drain()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard guard(m_mutex);
        batch.swap(m_queue);
    }
    for (auto& work : batch)
        work();
}

void QtDisplay::RunAndWait(const std::function<void()>& work)
{
    if (OnDisplayThread()) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    Post([&] {
        work();
        std::lock_guard guard(doneMutex);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock guard(doneMutex);
    doneSignal.wait(guard, [&] { return done; });
}

void QtDisplay::Shutdown()
{
    std::unique_lock guard(m_mutex);
    if (!m_running)
        return;
    m_sessionOver = false;
    // NOTE: exit, not quit: Qt 6 lets any shown window refuse a quit, and
    // the peer of a window whose last requests are still on their way
    // refuses, as it refuses every close. The display would never end.
    m_queue.push_back([] { QCoreApplication::exit(0); });
    if (m_queue.size() == 1)
        WakeLocked();
    m_sessionChanged.wait(guard, [this] { return m_sessionOver; });
    m_running = false;
    m_started = false;
    m_queue.clear();
}

void QtDisplay::Forget(PeerId id, Peer* peer)
{
    QtDisplay* display = current.load();
    if (display == nullptr)
        return;
    auto found = display->m_peers.find(id);
    if (found != display->m_peers.end() && found->second == peer)
        display->m_peers.erase(found);
}

Peer* QtDisplay::FindPeer(PeerId id) const
{
    auto found = m_peers.find(id);
    return found == m_peers.end() ? nullptr : found->second;
}

WindowPeer* QtDisplay::FindWindow(PeerId id) const
{
    return dynamic_cast<WindowPeer*>(FindPeer(id));
}

QWidget* QtDisplay::ParentWidget(PeerId window, PeerId parent) const
{
    if (parent == window)
        return FindWindow(window);
    Peer* peer = FindPeer(parent);
    return peer ? peer->Widget() : nullptr;
}

void QtDisplay::CreateWindow(PeerId window, const WindowState& state)
{
    Post([this, window, state] { m_peers[window] = new WindowPeer(window, state); });
}

void QtDisplay::DestroyWindow(PeerId window)
{
    Post([this, window] { delete FindWindow(window); });
}

void QtDisplay::SetWindowTitle(PeerId window, const std::string& title)
{
    Post([this, window, title] {
        if (WindowPeer* peer = FindWindow(window))
            peer->setWindowTitle(ToQString(title));
    });
}

void QtDisplay::SetWindowFrame(PeerId window, BRect frame, int32 serial)
{
    Post([this, window, frame, serial] {
        if (WindowPeer* peer = FindWindow(window))
            peer->SetFrame(frame, serial);
    });
}

void QtDisplay::SetWindowSizeLimits(PeerId window, float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    Post([=, this] {
        if (WindowPeer* peer = FindWindow(window))
            peer->SetSizeLimits(minWidth, maxWidth, minHeight, maxHeight);
    });
}

void QtDisplay::ShowWindow(PeerId window)
{
    Post([this, window] {
        if (WindowPeer* peer = FindWindow(window))
            peer->ShowOnScreen();
    });
}

void QtDisplay::HideWindow(PeerId window)
{
    Post([this, window] {
        if (WindowPeer* peer = FindWindow(window))
            peer->hide();
    });
}

void QtDisplay::SetDefaultButton(PeerId window, PeerId button)
{
    Post([this, window, button] {
        if (WindowPeer* peer = FindWindow(window))
            peer->SetDefaultButton(button);
    });
}

void QtDisplay::SetEscapeButton(PeerId window, PeerId button)
{
    Post([this, window, button] {
        if (WindowPeer* peer = FindWindow(window))
            peer->SetEscapeButton(button);
    });
}

void QtDisplay::CreateView(PeerId window, PeerId parent, PeerId view, BRect frame, const ViewState& state)
{
    Post([=, this] {
        WindowPeer* windowPeer = FindWindow(window);
        QWidget* parentWidget = ParentWidget(window, parent);
        if (windowPeer == nullptr || parentWidget == nullptr)
            return;
        Peer* peer = MakeViewPeer(view, windowPeer->Reports(), state, parentWidget);
        m_peers[view] = peer;
        peer->Widget()->setGeometry(ToQRect(frame));
        peer->Apply(state);
    });
}

void QtDisplay::DestroyView(PeerId view)
{
    Post([this, view] {
        if (Peer* peer = FindPeer(view))
            delete peer->Widget();
    });
}

void QtDisplay::SetViewFrame(PeerId view, BRect frame)
{
    Post([this, view, frame] {
        if (Peer* peer = FindPeer(view))
            peer->Widget()->setGeometry(ToQRect(frame));
    });
}

void QtDisplay::UpdateView(PeerId view, const ViewState& state)
{
    Post([this, view, state] {
        if (Peer* peer = FindPeer(view))
            peer->Apply(state);
    });
}

void QtDisplay::FocusView(PeerId view)
{
    Post([this, view] {
        if (Peer* peer = FindPeer(view))
            peer->TakeFocus();
    });
}

void QtDisplay::ShowAlert(PeerId alert, const AlertState& state)
{
    Post([this, alert, state] {
        if (WindowPeer* peer = FindWindow(alert)) {
            // Over the window it speaks for; failing that, over the window
            // the user is looking at.
            QWidget* owner = FindWindow(state.owner);
            if (owner == nullptr || !owner->isVisible())
                owner = QApplication::activeWindow();
            if (owner == peer)
                owner = nullptr;
            ShowAlertIn(peer, state, owner);
        }
    });
}

void QtDisplay::CreateFilePanel(PeerId panel, const FilePanelState& state)
{
    Post([this, panel, state] { m_peers[panel] = new FilePanelPeer(panel, state); });
}

void QtDisplay::SetPanelDirectory(PeerId panel, const std::string& directory)
{
    Post([this, panel, directory] {
        if (auto* peer = dynamic_cast<FilePanelPeer*>(FindPeer(panel)))
            peer->setDirectory(ToQString(directory));
    });
}

void QtDisplay::SetPanelNameFilters(PeerId panel, const std::vector<std::string>& filters)
{
    Post([this, panel, filters] {
        if (auto* peer = dynamic_cast<FilePanelPeer*>(FindPeer(panel)))
            peer->SetNameFilters(filters);
    });
}

void QtDisplay::SetPanelTitle(PeerId panel, const std::string& title)
{
    Post([this, panel, title] {
        if (auto* peer = dynamic_cast<FilePanelPeer*>(FindPeer(panel)))
            peer->setWindowTitle(ToQString(title));
    });
}

void QtDisplay::ShowFilePanel(PeerId panel)
{
    Post([this, panel] {
        if (auto* peer = dynamic_cast<FilePanelPeer*>(FindPeer(panel)))
            peer->ShowOnScreen();
    });
}

void QtDisplay::HideFilePanel(PeerId panel)
{
    Post([this, panel] {
        if (auto* peer = dynamic_cast<FilePanelPeer*>(FindPeer(panel)))
            peer->hide();
    });
}

void QtDisplay::DestroyFilePanel(PeerId panel)
{
    Post([this, panel] { delete dynamic_cast<FilePanelPeer*>(FindPeer(panel)); });
}

void QtDisplay::Beep()
{
    Post([this] {
        QApplication::beep();
        ++m_beepsSounded;
    });
}

void QtDisplay::Sync()
{
    RunAndWait([] {});
}

rgb_color QtDisplay::PanelBackground()
{
    EnsureRunning();
    std::lock_guard guard(m_mutex);
    return m_panelBackground;
}

namespace {

std::shared_ptr<BitmapData> ToBitmapData(QImage image)
{
    // ARGB32 in memory, on a little-endian machine, is blue, green, red,
    // alpha: the kit's own order.
    image = image.convertToFormat(QImage::Format_ARGB32);
    auto decoded = std::make_shared<BitmapData>();
    decoded->width = image.width();
    decoded->height = image.height();
    decoded->pixels.resize(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()) * 4);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(decoded->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width()) * 4,
            image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
    return decoded;
}

}

std::shared_ptr<BitmapData> QtDisplay::DecodeImage(const void* data, size_t size)
{
    std::shared_ptr<BitmapData> decoded;
    RunAndWait([&] {
        QImage image = QImage::fromData(static_cast<const uchar*>(data), static_cast<int>(size));
        if (!image.isNull())
            decoded = ToBitmapData(std::move(image));
    });
    return decoded;
}

bool QtDisplay::CanPlaceWindows()
{
    EnsureRunning();
    std::lock_guard guard(m_mutex);
    return m_placesWindows;
}

std::vector<BRect> QtDisplay::ScreenFrames()
{
    std::vector<BRect> frames;
    RunAndWait([&] {
        QScreen* primary = QGuiApplication::primaryScreen();
        if (primary)
            frames.push_back(FromQRect(primary->geometry()));
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen != primary)
                frames.push_back(FromQRect(screen->geometry()));
        }
    });
    return frames;
}

}
