#include "kit/qt/QtDisplay.h"

#include "kit/qt/AlertContent.h"
#include "kit/qt/ApplicationIdentity.h"
#include "kit/qt/Conversions.h"
#include "kit/qt/FilePanelPeer.h"
#include "kit/qt/ViewPeers.h"
#include "kit/qt/WindowPeer.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QScreen>

#include <cstring>

namespace kit::qt {

namespace {

const QEvent::Type DrainEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QtDisplay* current = nullptr;  // set on the display thread while it runs

// Lives on the display thread; each of its events says the queue has work.
class Drainer : public QObject {
public:
    explicit Drainer(std::function<void()> drain)
        : m_drain(std::move(drain))
    {
    }
    bool event(QEvent* event) override
    {
        if (event->type() != DrainEvent)
            return QObject::event(event);
        m_drain();
        return true;
    }

private:
    std::function<void()> m_drain;
};

}

QtDisplay::QtDisplay() = default;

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
}

QtDisplay* QtDisplay::Current()
{
    return current;
}

bool QtDisplay::OnDisplayThread() const
{
    return current == this && std::this_thread::get_id() == m_thread.get_id();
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
    static std::string name = ProgramName();
    static char* argv[] = { name.data(), nullptr };
    static int argc = 1;
    QApplication application(argc, argv);
    // The application decides when it ends, not the last window.
    application.setQuitOnLastWindowClosed(false);
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);

    auto* drain = new Drainer([this] { Drain(); });
    {
        std::lock_guard guard(m_mutex);
        current = this;
        m_drainer = drain;
        m_panelBackground = FromQColor(QApplication::palette().color(QPalette::Window));
        m_started = true;
        // Requests queued before the drainer existed are waiting.
        if (!m_queue.empty())
            QCoreApplication::postEvent(m_drainer, new QEvent(DrainEvent));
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
        m_drainer = nullptr;
        current = nullptr;
    }
    delete drain;
}

void QtDisplay::Post(std::function<void()> work)
{
    EnsureRunning();
    std::lock_guard guard(m_mutex);
    bool wasEmpty = m_queue.empty();
    m_queue.push_back(std::move(work));
    if (wasEmpty && m_drainer)
        QCoreApplication::postEvent(m_drainer, new QEvent(DrainEvent));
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
    // NOTE: exit, not quit: Qt 6 takes quit as a request that any window may
    // refuse by ignoring its close event, and every window here ignores it
    // (its looper decides). A window whose end was still on its way when the
    // display was shut down kept the display, and whoever waited here, for
    // ever.
    m_queue.push_back([] { QCoreApplication::exit(0); });
    if (m_queue.size() == 1 && m_drainer)
        QCoreApplication::postEvent(m_drainer, new QEvent(DrainEvent));
    m_sessionChanged.wait(guard, [this] { return m_sessionOver; });
    m_running = false;
    m_started = false;
    m_queue.clear();
}

void QtDisplay::Forget(PeerId id, Peer* peer)
{
    if (current == nullptr)
        return;
    auto found = current->m_peers.find(id);
    if (found != current->m_peers.end() && found->second == peer)
        current->m_peers.erase(found);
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

void QtDisplay::ShowAlert(PeerId alert, const AlertState& state)
{
    Post([this, alert, state] {
        if (WindowPeer* peer = FindWindow(alert))
            ShowAlertIn(peer, state);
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

std::shared_ptr<BitmapData> QtDisplay::DecodeImage(const void* data, size_t size)
{
    std::shared_ptr<BitmapData> decoded;
    RunAndWait([&] {
        QImage image = QImage::fromData(static_cast<const uchar*>(data), static_cast<int>(size));
        if (image.isNull())
            return;
        // ARGB32 in memory, on a little-endian machine, is blue, green, red,
        // alpha: the kit's own order.
        image = image.convertToFormat(QImage::Format_ARGB32);
        decoded = std::make_shared<BitmapData>();
        decoded->width = image.width();
        decoded->height = image.height();
        decoded->pixels.resize(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()) * 4);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(decoded->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width()) * 4,
                image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
    });
    return decoded;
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
