/*
 * Keeps a window's frame, title and view tree on the program's side and passes changes on to the
 * display, which knows the window by its token. User actions and frame reports come back as
 * messages to the window itself; DispatchMessage hands them to HandleDisplayMessage, which finds
 * the view by its token or applies the frame. Frame changes from both sides meet in ApplyFrame.
 * The frame sits in a shared object of its own, also listed in a registry, so that FrameOf can
 * read it without the window.
 */
#include "kit/interface/Window.h"

#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/app/ApplicationPrivate.h"
#include "kit/app/Invoker.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Button.h"
#include "kit/interface/DisplayEngine.h"
#include "kit/interface/View.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace kit {

// Held by the window and the registry, and for a moment by a reader in FrameOf, so it outlives a
// window that is freed in the middle of a read.
struct SharedWindowFrame {
    std::mutex mutex;
    BRect frame;
};

}

namespace {

// Every window's frame by the window's port, for FrameOf. A window takes
// its entry out first thing when it is freed, while its port still exists:
// a port held by a reader is never one a later window has taken over.
struct FrameRegistry {
    std::mutex mutex;
    std::unordered_map<const kit::LooperPort*, std::shared_ptr<kit::SharedWindowFrame>> frames;
};

// Made on first use and never freed, so a window destroyed while the program's statics are torn
// down still finds it.
FrameRegistry& Frames()
{
    static auto* registry = new FrameRegistry;
    return *registry;
}

// One slot per thread, so windows that handle messages at the same moment do not see each other.
thread_local BWindow* t_handling = nullptr;

// Marks the window as the one handling a message on this thread, for as
// long as the handling lasts.
class Handling {
public:
    explicit Handling(BWindow* window)
        : m_previous(std::exchange(t_handling, window))
    {
    }
    ~Handling() { t_handling = m_previous; }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;

private:
    // What was current before, put back at the end. Dispatches can nest, as when InvokeForUser
    // dispatches during a user action; without this the outer one would run on with the slot
    // cleared.
    BWindow* m_previous;
};

}

BWindow* kit::WindowHandlingOnThisThread()
{
    return t_handling;
}

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32)
    : BLooper(title)
    , m_frame(std::make_shared<kit::SharedWindowFrame>())
    , m_title(title ? title : "")
    , m_type(type)
    , m_flags(flags)
    , m_topView(new BView(BRect(0, 0, frame.Width(), frame.Height()), nullptr, B_FOLLOW_ALL_SIDES, 0))
{
    m_frame->frame = frame;
    {
        FrameRegistry& registry = Frames();
        std::lock_guard guard(registry.mutex);
        registry.frames[Port().get()] = m_frame;
    }
    kit::WindowState state;
    state.frame = frame;
    state.title = this->m_title;
    state.type = type;
    state.flags = flags;
    state.port = Port();
    if (be_app)
        state.application = be_app->Port();
    kit::Display().CreateWindow(Token(), state);
    // Set before the top view is attached, so that OnDisplay() already answers true while the
    // views attach.
    m_onDisplay = true;
    m_topView->AttachTo(this);
    kit::RegisterWindow(this, this);
}

BWindow::~BWindow()
{
    {
        FrameRegistry& registry = Frames();
        std::lock_guard guard(registry.mutex);
        registry.frames.erase(Port().get());
    }
    // The display drops the window's whole tree at once, so the views need
    // not take themselves off one by one.
    m_onDisplay = false;
    delete m_topView;
    m_topView = nullptr;
    kit::Display().DestroyWindow(Token());
    // LoopEnded makes this call too, but a window that was never shown has no loop to end, so it
    // is made here as well.
    kit::UnregisterWindow(this);
    kit::WindowFreed();
}

void BWindow::LoopEnded()
{
    kit::UnregisterWindow(this);
}

// The display's codes count only when the window itself is the handler, and they stop here without
// reaching MessageReceived. Sent to another handler, the same codes take the looper's usual route.
// The mark covers both routes.
void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    Handling handling(this);
    if (handler == this) {
        switch (message->what) {
        case kit::kControlInvoked:
        case kit::kMenuItemChosen:
        case kit::kTextEdited:
        case kit::kFrameChanged:
            HandleDisplayMessage(message);
            return;
        default:
            break;
        }
    }
    BLooper::DispatchMessage(message, handler);
}

void BWindow::HandleDisplayMessage(BMessage* message)
{
    if (message->what == kit::kFrameChanged) {
        // A report of a frame the program has since changed again is stale.
        BRect reported;
        if (message->FindRect("frame", &reported) == B_OK && message->FindInt32("serial") == m_geometrySerial)
            ApplyFrame(reported, FrameChange::OnDisplay);
        return;
    }
    // A view that has gone since the user acted on it gets nothing.
    if (BView* view = ViewForToken(message->FindInt32("view")))
        view->UserAction(message);
}

void BWindow::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

bool BWindow::QuitRequested()
{
    return true;
}

void BWindow::Quit()
{
    BLooper::Quit();
}

void BWindow::FrameMoved(BPoint)
{
}

void BWindow::FrameResized(float, float)
{
}

// m_shown follows every Show and Hide, while m_everShown is set once: Show, Hide, Show tells the
// display three times but starts the thread only the first time.
void BWindow::Show()
{
    Lock();
    if (!m_shown) {
        m_shown = true;
        kit::Display().ShowWindow(Token());
    }
    // The window's thread starts with its first showing, under the lock:
    // the application's quit, which locks each window before it closes it,
    // can then never free a window whose thread is only about to start.
    if (!m_everShown)
        Run();
    m_everShown = true;
    Unlock();
}

void BWindow::Hide()
{
    Lock();
    if (m_shown) {
        m_shown = false;
        kit::Display().HideWindow(Token());
    }
    Unlock();
}

bool BWindow::IsHidden() const
{
    return !m_shown;
}

// Keeps the top left corner and fits the size to the limits. A minimum above the maximum wins,
// because std::clamp is undefined for crossed bounds: with limits 200 and 100, a wanted width of
// 150 becomes 200.
BRect BWindow::Limited(BRect wanted) const
{
    float width = std::clamp(wanted.Width(), m_minWidth, std::max(m_minWidth, m_maxWidth));
    float height = std::clamp(wanted.Height(), m_minHeight, std::max(m_minHeight, m_maxHeight));
    return { wanted.left, wanted.top, wanted.left + width, wanted.top + height };
}

// The hooks run last, when the frame and the views have their new values. The frame's mutex is
// released by then, since a hook may call Frame(), which takes it.
void BWindow::ApplyFrame(BRect newFrame, FrameChange change)
{
    BRect old;
    {
        std::lock_guard guard(m_frame->mutex);
        old = m_frame->frame;
        m_frame->frame = newFrame;
    }
    // Each change by the program takes a new serial, sent along with the frame. If MoveTo raises
    // it from 4 to 5, a report that still carries 4 is dropped by HandleDisplayMessage. A frame
    // the display reported is not sent back and leaves the serial alone.
    if (change == FrameChange::ByProgram)
        kit::Display().SetWindowFrame(Token(), newFrame, ++m_geometrySerial);
    // The top view always starts at (0, 0), so a pure move leaves the whole tree untouched.
    bool resized = old.Width() != newFrame.Width() || old.Height() != newFrame.Height();
    if (resized)
        m_topView->SetFrame(BRect(0, 0, newFrame.Width(), newFrame.Height()));
    if (old.LeftTop() != newFrame.LeftTop())
        FrameMoved(newFrame.LeftTop());
    if (resized)
        FrameResized(newFrame.Width(), newFrame.Height());
}

void BWindow::MoveTo(float x, float y)
{
    Lock();
    ApplyFrame(Frame().OffsetToCopy(x, y), FrameChange::ByProgram);
    Unlock();
}

void BWindow::MoveBy(float dx, float dy)
{
    // The lock spans both the read and the change: two threads that each move the window by 10
    // move it by 20, not both from the same old frame.
    Lock();
    ApplyFrame(Frame().OffsetByCopy(dx, dy), FrameChange::ByProgram);
    Unlock();
}

void BWindow::ResizeTo(float width, float height)
{
    Lock();
    BRect current = Frame();
    BRect wanted(current.left, current.top, current.left + width, current.top + height);
    ApplyFrame(Limited(wanted), FrameChange::ByProgram);
    Unlock();
}

// ResizeTo locks again inside this lock, so the window's lock has to nest. At a width of 300, a dx
// of 20 asks for 320, which Limited may still cut back.
void BWindow::ResizeBy(float dx, float dy)
{
    Lock();
    BRect current = Frame();
    ResizeTo(current.Width() + dx, current.Height() + dy);
    Unlock();
}

// The frame is not refitted here: the new limits apply from the next ResizeTo or ResizeBy. MoveTo
// and MoveBy do not consult them.
void BWindow::SetSizeLimits(float newMinWidth, float newMaxWidth, float newMinHeight, float newMaxHeight)
{
    Lock();
    m_minWidth = newMinWidth;
    m_maxWidth = newMaxWidth;
    m_minHeight = newMinHeight;
    m_maxHeight = newMaxHeight;
    kit::Display().SetWindowSizeLimits(Token(), m_minWidth, m_maxWidth, m_minHeight, m_maxHeight);
    Unlock();
}

void BWindow::GetSizeLimits(float* outMinWidth, float* outMaxWidth, float* outMinHeight, float* outMaxHeight) const
{
    if (outMinWidth)
        *outMinWidth = m_minWidth;
    if (outMaxWidth)
        *outMaxWidth = m_maxWidth;
    if (outMinHeight)
        *outMinHeight = m_minHeight;
    if (outMaxHeight)
        *outMaxHeight = m_maxHeight;
}

void BWindow::SetTitle(const char* newTitle)
{
    Lock();
    {
        // The window's lock keeps writers apart; this mutex is for Title(), which reads without
        // that lock.
        std::lock_guard guard(m_frameMutex);
        m_title = newTitle ? newTitle : "";
    }
    kit::Display().SetWindowTitle(Token(), m_title);
    SetName(newTitle);
    Unlock();
}

std::string BWindow::Title() const
{
    std::lock_guard guard(m_frameMutex);
    return m_title;
}

BRect BWindow::Frame() const
{
    std::lock_guard guard(m_frame->mutex);
    return m_frame->frame;
}

status_t BWindow::FrameOf(const BMessenger& window, BRect* frame)
{
    if (frame == nullptr)
        return B_BAD_VALUE;
    // Holding the port keeps its address from being reused while the
    // registry is looked at.
    std::shared_ptr<kit::LooperPort> port = window.Target().Port();
    if (!port)
        return B_BAD_PORT_ID;
    std::shared_ptr<kit::SharedWindowFrame> shared;
    {
        FrameRegistry& registry = Frames();
        std::lock_guard guard(registry.mutex);
        auto found = registry.frames.find(port.get());
        if (found == registry.frames.end())
            return B_BAD_PORT_ID;
        // This reference keeps the frame alive after the registry is unlocked, even if the window
        // is freed now. The two mutexes are never held together, so a reader waiting for one frame
        // does not hold up the registry.
        shared = found->second;
    }
    std::lock_guard guard(shared->mutex);
    *frame = shared->frame;
    return B_OK;
}

BRect BWindow::Bounds() const
{
    BRect current = Frame();
    return { 0, 0, current.Width(), current.Height() };
}

window_type BWindow::Type() const
{
    return m_type;
}

uint32 BWindow::Flags() const
{
    return m_flags;
}

void BWindow::Sync() const
{
    kit::Display().Sync();
}

void BWindow::Flush() const
{
    // Requests reach the display as they are made; nothing waits in a buffer.
}

void BWindow::AddChild(BView* child, BView* before)
{
    m_topView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
    return m_topView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
    return m_topView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
    return m_topView->ChildAt(index);
}

// The search starts at the top view's children, so the top view itself is never the answer. The
// first child's whole subtree is searched before the second child.
BView* BWindow::FindView(const char* name) const
{
    for (int32 i = 0; i < m_topView->CountChildren(); ++i) {
        if (BView* found = m_topView->ChildAt(i)->FindView(name))
            return found;
    }
    return nullptr;
}

void BWindow::SetDefaultButton(BButton* button)
{
    if (button == m_defaultButton)
        return;
    BButton* previous = m_defaultButton;
    // Changed before either button is notified, so that both find the new answer when they ask
    // DefaultButton(). The display is given -1 for no button.
    m_defaultButton = button;
    kit::Display().SetDefaultButton(Token(), button ? button->Token() : -1);
    if (previous)
        previous->DefaultChanged();
    if (button)
        button->DefaultChanged();
}

BButton* BWindow::DefaultButton() const
{
    return m_defaultButton;
}

void BWindow::SetEscapeButton(BButton* button)
{
    m_escapeButton = button;
    kit::Display().SetEscapeButton(Token(), button ? button->Token() : -1);
}

BButton* BWindow::EscapeButton() const
{
    return m_escapeButton;
}

BView* BWindow::ViewForToken(int32 token) const
{
    auto found = m_views.find(token);
    return found == m_views.end() ? nullptr : found->second;
}

void BWindow::ViewAttached(BView* view)
{
    m_views[view->Token()] = view;
}

// Forgetting the view's token makes late user actions for it go nowhere, and clearing the button
// pointers keeps them from outliving the view.
void BWindow::ViewDetached(BView* view)
{
    m_views.erase(view->Token());
    if (view == m_defaultButton)
        m_defaultButton = nullptr;
    if (view == m_escapeButton)
        m_escapeButton = nullptr;
}

// Without a message of its own the call sends the invoker's, and with neither it does nothing.
// When the target is in this window, its handler has run by the time this returns; if that handler
// has gone, the message is dropped and not queued.
void BWindow::InvokeForUser(BInvoker* invoker, BMessage* message)
{
    BMessage* sent = message ? message : invoker->Message();
    if (sent == nullptr)
        return;
    if (invoker->HasTarget() && invoker->Messenger().Looper() == this) {
        if (BHandler* handler = HandlerForToken(invoker->Messenger().Token())) {
            // The handler gets a copy, so nothing it does to the message changes the one the
            // invoker keeps for next time.
            BMessage copy(*sent);
            DispatchMessage(&copy, handler);
        }
        return;
    }
    invoker->Invoke(sent);
}
