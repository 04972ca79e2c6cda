/*
 * Keeps a tree of views with their frames and looks, and mirrors it to the display while the
 * window is on one. Setters store first and then send a full State(); frame changes go through
 * SetFrame, which passes a new size down the tree. Attaching works from parent to children,
 * detaching from children to parent. The window's top view has no display peer of its own, so
 * calls to the display leave it out.
 */
#include "kit/interface/View.h"

#include "kit/interface/Bitmap.h"
#include "kit/interface/Picture.h"
#include "kit/interface/ResizingMode.h"
#include "kit/interface/Window.h"

#include <algorithm>
#include <cstring>

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name)
    , m_frame(frame)
    , m_resizingMode(resizingMode)
    , m_flags(flags)
{
}

BView::~BView()
{
    // Leaving the parent first detaches the whole subtree while the children still exist.
    if (m_parent)
        m_parent->RemoveChild(this);
    // The children go with their parent; each takes itself off the display.
    while (!m_children.empty()) {
        BView* child = m_children.back();
        // Unlinked before the delete, so the child's destructor finds no parent and does not reach
        // back into m_children.
        RemoveChild(child);
        delete child;
    }
}

void BView::AttachedToWindow()
{
}

void BView::DetachedFromWindow()
{
}

void BView::FrameMoved(BPoint)
{
}

void BView::FrameResized(float, float)
{
}

void BView::AddChild(BView* child, BView* before)
{
    if (child == nullptr || child->m_parent != nullptr || child == this)
        return;
    // A before that is not a child here gives end(), so the new child goes last, as it does with
    // null.
    auto position = std::find(m_children.begin(), m_children.end(), before);
    m_children.insert(before ? position : m_children.end(), child);
    child->m_parent = this;
    if (m_window)
        child->AttachTo(m_window);
}

bool BView::RemoveChild(BView* child)
{
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (child == nullptr || found == m_children.end())
        return false;
    // Detached while still linked, so DetachedFromWindow can still use Parent() and Window().
    if (child->m_window)
        child->DetachFromWindow();
    m_children.erase(found);
    child->m_parent = nullptr;
    return true;
}

int32 BView::CountChildren() const
{
    return static_cast<int32>(m_children.size());
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || index >= CountChildren())
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}

BView* BView::Parent() const
{
    return m_parent;
}

BWindow* BView::Window() const
{
    return m_window;
}

BView* BView::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // A view without a name never matches, but its children are still searched.
    if (Name() && std::strcmp(Name(), name) == 0)
        return const_cast<BView*>(this);
    for (BView* child : m_children) {
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

BRect BView::Frame() const
{
    return m_frame;
}

BRect BView::Bounds() const
{
    return { 0, 0, m_frame.Width(), m_frame.Height() };
}

// Stores the frame, tells the display, lays out the children and calls the hooks last, so a hook
// sees the finished layout. If the width grows by 40, a B_FOLLOW_RIGHT child with left 10 and
// right 30 goes to 50 and 70.
void BView::SetFrame(BRect newFrame)
{
    if (newFrame == m_frame)
        return;
    BRect old = m_frame;
    m_frame = newFrame;
    if (OnDisplay() && this != m_window->TopView())
        kit::Display().SetViewFrame(Token(), m_frame);
    for (BView* child : m_children)
        child->ParentResized(old.Width(), old.Height(), m_frame.Width(), m_frame.Height());
    if (old.LeftTop() != m_frame.LeftTop())
        FrameMoved(m_frame.LeftTop());
    if (old.Width() != m_frame.Width() || old.Height() != m_frame.Height())
        FrameResized(m_frame.Width(), m_frame.Height());
}

void BView::ParentResized(float oldWidth, float oldHeight, float newWidth, float newHeight)
{
    // Frames are in the parent's coordinates, so a parent that only moved leaves its children's
    // frames as they are.
    if (oldWidth == newWidth && oldHeight == newHeight)
        return;
    SetFrame(kit::ApplyResizingMode(m_resizingMode, m_frame, oldWidth, oldHeight, newWidth, newHeight));
}

void BView::MoveTo(float x, float y)
{
    SetFrame(m_frame.OffsetToCopy(x, y));
}

void BView::MoveBy(float dx, float dy)
{
    SetFrame(m_frame.OffsetByCopy(dx, dy));
}

void BView::ResizeTo(float width, float height)
{
    SetFrame({ m_frame.left, m_frame.top, m_frame.left + width, m_frame.top + height });
}

void BView::ResizeBy(float dx, float dy)
{
    ResizeTo(m_frame.Width() + dx, m_frame.Height() + dy);
}

uint32 BView::ResizingMode() const
{
    return m_resizingMode;
}

uint32 BView::Flags() const
{
    return m_flags;
}

void BView::SetViewColor(rgb_color color)
{
    m_viewColor = color;
    StateChanged();
}

void BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetViewColor(make_color(red, green, blue, alpha));
}

rgb_color BView::ViewColor() const
{
    return m_viewColor;
}

void BView::SetViewBitmap(const BBitmap* bitmap, uint32, uint32 options)
{
    m_viewBitmap = bitmap && bitmap->IsValid() ? bitmap->Data() : nullptr;
    m_viewBitmapOptions = options;
    StateChanged();
}

void BView::Hide()
{
    // A flag, not a count: one Show undoes several Hides. IsHidden tells only this view's own
    // flag, not that of a hidden parent.
    m_hidden = true;
    StateChanged();
}

void BView::Show()
{
    m_hidden = false;
    StateChanged();
}

bool BView::IsHidden() const
{
    return m_hidden;
}

void BView::SetHighColor(rgb_color color)
{
    // Not sent to the display; it colours only what is recorded after this call.
    m_highColor = color;
}

void BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetHighColor(make_color(red, green, blue, alpha));
}

void BView::SetFontSize(float size)
{
    if (size <= 0)
        return;
    m_fontSize = size;
    m_fontSizeSet = true;
    StateChanged();
}

float BView::FontSize() const
{
    return m_fontSize;
}

void BView::MakeFocus(bool focused)
{
    if (focused && OnDisplay() && this != m_window->TopView())
        kit::Display().FocusView(Token());
}

void BView::DrawString(const char* text, BPoint where)
{
    // Each entry takes the colour and font size in force now, so later setter calls do not alter
    // what is already recorded.
    if (m_recording && text)
        m_recording->Record({ text, where, m_highColor, m_fontSize, nullptr, BRect() });
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect destination)
{
    if (m_recording && bitmap && bitmap->IsValid()) {
        m_recording->Record({ {}, destination.LeftTop(), m_highColor, m_fontSize, bitmap->Data(), destination });
    }
}

void BView::BeginPicture(BPicture* picture)
{
    // The picture is not owned and must live until EndPicture. Its earlier drawing is dropped;
    // null leaves recording off.
    m_recording = picture;
    if (m_recording)
        m_recording->Clear();
}

BPicture* BView::EndPicture()
{
    BPicture* done = m_recording;
    m_recording = nullptr;
    return done;
}

kit::ViewState BView::State() const
{
    kit::ViewState state;
    state.kind = kit::PeerKind::Plain;
    state.name = Name() ? Name() : "";
    state.flags = m_flags;
    state.viewColor = m_viewColor;
    state.hidden = m_hidden;
    state.viewBitmap = m_viewBitmap;
    state.viewBitmapOptions = m_viewBitmapOptions;
    // 0 stands for a size never set, although FontSize() then answers 12.
    state.fontSize = m_fontSizeSet ? m_fontSize : 0;
    return state;
}

void BView::UserAction(BMessage*)
{
}

void BView::StateChanged()
{
    // Off the display nothing is sent; AttachTo passes the stored values along when it creates the
    // peer. State() is virtual, so a subclass's part goes too.
    if (OnDisplay() && this != m_window->TopView())
        kit::Display().UpdateView(Token(), State());
}

bool BView::OnDisplay() const
{
    return m_window != nullptr && m_window->OnDisplay();
}

kit::PeerId BView::ParentPeer() const
{
    // Children of the top view hang directly under the window's peer, as the top view has none.
    if (m_parent == nullptr || m_parent == m_window->TopView())
        return m_window->Token();
    return m_parent->Token();
}

void BView::AttachTo(BWindow* newWindow)
{
    // Set first, because OnDisplay(), ParentPeer() and the hook below rely on it.
    m_window = newWindow;
    m_window->AddHandler(this);
    m_window->ViewAttached(this);
    // This peer must exist before the loop below, since each child names it as its parent.
    if (m_window->OnDisplay() && this != m_window->TopView())
        kit::Display().CreateView(m_window->Token(), ParentPeer(), Token(), m_frame, State());
    AttachedToWindow();
    for (BView* child : m_children)
        child->AttachTo(m_window);
}

void BView::DetachFromWindow()
{
    // Children go first, so no peer is destroyed before those below it.
    for (BView* child : m_children)
        child->DetachFromWindow();
    DetachedFromWindow();
    if (m_window->OnDisplay() && this != m_window->TopView())
        kit::Display().DestroyView(Token());
    m_window->ViewDetached(this);
    m_window->RemoveHandler(this);
    // Cleared last: the hook and the calls above still need the window.
    m_window = nullptr;
}
