#include "kit/interface/View.h"

#include "kit/interface/Bitmap.h"
#include "kit/interface/Picture.h"
#include "kit/interface/ResizingMode.h"
#include "kit/interface/Window.h"

#include <algorithm>
#include <cstring>

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name)
    , frame(frame)
    , resizingMode(resizingMode)
    , flags(flags)
{
}

BView::~BView()
{
    if (parent)
        parent->RemoveChild(this);
    // The children go with their parent; each takes itself off the display.
    while (!children.empty()) {
        BView* child = children.back();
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
    if (child == nullptr || child->parent != nullptr || child == this)
        return;
    auto position = std::find(children.begin(), children.end(), before);
    children.insert(before ? position : children.end(), child);
    child->parent = this;
    if (window)
        child->AttachTo(window);
}

bool BView::RemoveChild(BView* child)
{
    auto found = std::find(children.begin(), children.end(), child);
    if (child == nullptr || found == children.end())
        return false;
    if (child->window)
        child->DetachFromWindow();
    children.erase(found);
    child->parent = nullptr;
    return true;
}

bool BView::RemoveSelf()
{
    return parent && parent->RemoveChild(this);
}

int32 BView::CountChildren() const
{
    return static_cast<int32>(children.size());
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || index >= CountChildren())
        return nullptr;
    return children[static_cast<size_t>(index)];
}

BView* BView::Parent() const
{
    return parent;
}

BWindow* BView::Window() const
{
    return window;
}

BView* BView::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    if (Name() && std::strcmp(Name(), name) == 0)
        return const_cast<BView*>(this);
    for (BView* child : children) {
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

BRect BView::Frame() const
{
    return frame;
}

BRect BView::Bounds() const
{
    return { 0, 0, frame.Width(), frame.Height() };
}

void BView::SetFrame(BRect newFrame)
{
    if (newFrame == frame)
        return;
    BRect old = frame;
    frame = newFrame;
    if (OnDisplay() && this != window->TopView())
        kit::Display().SetViewFrame(Token(), frame);
    for (BView* child : children)
        child->ParentResized(old.Width(), old.Height(), frame.Width(), frame.Height());
    if (old.LeftTop() != frame.LeftTop())
        FrameMoved(frame.LeftTop());
    if (old.Width() != frame.Width() || old.Height() != frame.Height())
        FrameResized(frame.Width(), frame.Height());
}

void BView::ParentResized(float oldWidth, float oldHeight, float newWidth, float newHeight)
{
    if (oldWidth == newWidth && oldHeight == newHeight)
        return;
    SetFrame(kit::ApplyResizingMode(resizingMode, frame, oldWidth, oldHeight, newWidth, newHeight));
}

void BView::MoveTo(float x, float y)
{
    SetFrame(frame.OffsetToCopy(x, y));
}

void BView::MoveBy(float dx, float dy)
{
    SetFrame(frame.OffsetByCopy(dx, dy));
}

void BView::ResizeTo(float width, float height)
{
    SetFrame({ frame.left, frame.top, frame.left + width, frame.top + height });
}

void BView::ResizeBy(float dx, float dy)
{
    ResizeTo(frame.Width() + dx, frame.Height() + dy);
}

uint32 BView::ResizingMode() const
{
    return resizingMode;
}

void BView::SetResizingMode(uint32 mode)
{
    resizingMode = mode;
}

uint32 BView::Flags() const
{
    return flags;
}

void BView::SetFlags(uint32 newFlags)
{
    flags = newFlags;
    StateChanged();
}

void BView::SetViewColor(rgb_color color)
{
    viewColor = color;
    StateChanged();
}

void BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetViewColor(make_color(red, green, blue, alpha));
}

rgb_color BView::ViewColor() const
{
    return viewColor;
}

void BView::SetViewBitmap(const BBitmap* bitmap, uint32, uint32 options)
{
    viewBitmap = bitmap && bitmap->IsValid() ? bitmap->Data() : nullptr;
    viewBitmapOptions = options;
    StateChanged();
}

void BView::ClearViewBitmap()
{
    viewBitmap.reset();
    StateChanged();
}

void BView::Hide()
{
    hidden = true;
    StateChanged();
}

void BView::Show()
{
    hidden = false;
    StateChanged();
}

bool BView::IsHidden() const
{
    return hidden;
}

void BView::SetHighColor(rgb_color color)
{
    highColor = color;
}

void BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetHighColor(make_color(red, green, blue, alpha));
}

rgb_color BView::HighColor() const
{
    return highColor;
}

void BView::SetFontSize(float size)
{
    if (size > 0)
        fontSize = size;
}

float BView::FontSize() const
{
    return fontSize;
}

void BView::DrawString(const char* text, BPoint where)
{
    if (recording && text)
        recording->Record({ text, where, highColor, fontSize });
}

void BView::BeginPicture(BPicture* picture)
{
    recording = picture;
    if (recording)
        recording->Clear();
}

BPicture* BView::EndPicture()
{
    BPicture* done = recording;
    recording = nullptr;
    return done;
}

kit::ViewState BView::State() const
{
    kit::ViewState state;
    state.kind = kit::PeerKind::Plain;
    state.name = Name() ? Name() : "";
    state.flags = flags;
    state.viewColor = viewColor;
    state.hidden = hidden;
    state.viewBitmap = viewBitmap;
    state.viewBitmapOptions = viewBitmapOptions;
    return state;
}

void BView::UserAction(BMessage*)
{
}

void BView::StateChanged()
{
    if (OnDisplay() && this != window->TopView())
        kit::Display().UpdateView(Token(), State());
}

bool BView::OnDisplay() const
{
    return window != nullptr && window->OnDisplay();
}

kit::PeerId BView::ParentPeer() const
{
    if (parent == nullptr || parent == window->TopView())
        return window->Token();
    return parent->Token();
}

void BView::AttachTo(BWindow* newWindow)
{
    window = newWindow;
    window->AddHandler(this);
    window->ViewAttached(this);
    if (window->OnDisplay() && this != window->TopView())
        kit::Display().CreateView(window->Token(), ParentPeer(), Token(), frame, State());
    AttachedToWindow();
    for (BView* child : children)
        child->AttachTo(window);
}

void BView::DetachFromWindow()
{
    for (BView* child : children)
        child->DetachFromWindow();
    DetachedFromWindow();
    if (window->OnDisplay() && this != window->TopView())
        kit::Display().DestroyView(Token());
    window->ViewDetached(this);
    window->RemoveHandler(this);
    window = nullptr;
}
