#pragma once

#include "kit/app/Handler.h"
#include "kit/interface/DisplayEngine.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Rect.h"

#include <memory>
#include <vector>

class BBitmap;
class BPicture;
class BWindow;

// A rectangle of a window, in its parent's coordinates, with children of its
// own. A view belongs to its parent and goes with it. Views are used on
// their window's thread, or by a thread that holds the window's lock.
//
// Everything a view shows lives here, in the kit; once the view is in a
// window the display is told of every change (see DisplayEngine.h).
class BView : public BHandler {
public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    ~BView() override;

    virtual void AttachedToWindow();
    virtual void DetachedFromWindow();
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);

    // A child that is in another view already is refused.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* Parent() const;
    BWindow* Window() const;
    // This view or the first view below it with that name, depth first.
    BView* FindView(const char* name) const;

    BRect Frame() const;
    BRect Bounds() const;  // (0, 0, width, height)
    void MoveTo(float x, float y);
    void MoveTo(BPoint where) { MoveTo(where.x, where.y); }
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dx, float dy);
    uint32 ResizingMode() const;
    uint32 Flags() const;

    void SetViewColor(rgb_color color);
    void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color ViewColor() const;
    // The view shows the bitmap behind everything it draws; the view takes
    // a copy of its pixels, so the caller keeps the bitmap.
    void SetViewBitmap(const BBitmap* bitmap, uint32 followFlags = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 options = B_TILE_BITMAP);

    void Hide();
    void Show();
    bool IsHidden() const;

    // The view takes the keyboard focus in its window: at once if the
    // window is active, else when it next is. A text control then has all
    // its text selected, to be typed over. Only taking the focus is
    // supported; MakeFocus(false) does nothing.
    virtual void MakeFocus(bool focused = true);

    // Drawing is recorded into a picture between BeginPicture and
    // EndPicture; outside of that the kit's views draw themselves.
    void SetHighColor(rgb_color color);
    void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    // The size, in pixels, of the text the view draws and records: a text
    // control's text (its label keeps the window's, so that labels line
    // up), a picture's strings.
    void SetFontSize(float size);
    float FontSize() const;
    void DrawString(const char* text, BPoint where);
    // The bitmap's pixels, scaled into the rectangle; the picture keeps
    // them, so the caller keeps the bitmap.
    void DrawBitmap(const BBitmap* bitmap, BRect destination);
    void BeginPicture(BPicture* picture);
    BPicture* EndPicture();

protected:
    // What the display shows of this view; subclasses add their parts.
    virtual kit::ViewState State() const;
    // Tells the display the view changed, when it is on one.
    void StateChanged();
    bool OnDisplay() const;
    // What the user did to this view on the display (a click, a choice,
    // typing), on the window's thread. Kit use.
    virtual void UserAction(BMessage* message);

private:
    friend class BWindow;

    void AttachTo(BWindow* window);
    void DetachFromWindow();
    void ParentResized(float oldWidth, float oldHeight, float newWidth, float newHeight);
    void SetFrame(BRect frame);
    kit::PeerId ParentPeer() const;

    BRect m_frame;
    uint32 m_resizingMode;
    uint32 m_flags;
    rgb_color m_viewColor { 255, 255, 255, 255 };
    std::shared_ptr<const kit::BitmapData> m_viewBitmap;
    uint32 m_viewBitmapOptions = 0;
    bool m_hidden = false;

    BView* m_parent = nullptr;
    BWindow* m_window = nullptr;
    std::vector<BView*> m_children;

    rgb_color m_highColor { 0, 0, 0, 255 };
    float m_fontSize = 12;
    bool m_fontSizeSet = false;
    BPicture* m_recording = nullptr;
};
