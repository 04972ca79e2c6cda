#pragma once

#include "kit/app/Looper.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Rect.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class BButton;
class BInvoker;
class BView;

// A window on screen: a looper with a thread of its own, started the first
// time the window is shown, and a tree of views. Windows are made hidden.
//
// Frame() is the window's content area in screen coordinates; it and Title()
// may be read from any thread, each a copy taken under the window's lock of
// its own. MoveTo, ResizeTo, Show, Hide and SetTitle may be called
// from any thread; they lock the window for the call.
class BMessenger;
class BWindow;

namespace kit {
struct SharedWindowFrame;

// The window whose message the calling thread is handling, or null: what
// an alert started from a window's handler belongs to.
BWindow* WindowHandlingOnThisThread();
}

class BWindow : public BLooper {
public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace = B_CURRENT_WORKSPACE);
    ~BWindow() override;

    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;
    void Quit() override;
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);

    // Show on a window already shown does nothing more, so a single Hide
    // always hides it.
    void Show();
    void Hide();
    bool IsHidden() const;

    void MoveTo(float x, float y);
    void MoveTo(BPoint where) { MoveTo(where.x, where.y); }
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dx, float dy);
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
    void SetTitle(const char* title);
    std::string Title() const;
    BRect Frame() const;
    // The frame of the window the messenger is addressed to, without its
    // lock and without touching the window object: safe from any thread,
    // also while the window's own thread is busy (waiting in an alert's
    // Go()) and once the window has gone, which gives B_BAD_PORT_ID and
    // leaves frame as it was.
    static status_t FrameOf(const BMessenger& window, BRect* frame);
    BRect Bounds() const;
    window_type Type() const;
    uint32 Flags() const;

    // Returns once the display has carried out everything asked of it.
    void Sync() const;
    void Flush() const;

    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;

    // The button Enter presses when no other control takes the key.
    void SetDefaultButton(BButton* button);
    BButton* DefaultButton() const;
    // The button Escape presses, as if clicked: the one that dismisses a
    // dialog. None unless the window chooses one.
    void SetEscapeButton(BButton* button);
    BButton* EscapeButton() const;

    // Kit use.
    BView* TopView() const { return m_topView; }
    bool OnDisplay() const { return m_onDisplay; }
    BView* ViewForToken(int32 token) const;
    void ViewAttached(BView* view);
    void ViewDetached(BView* view);
    // Delivers an invoker's message the way a user's action must arrive: at
    // once, when the target is this window, so that nothing the user did
    // later overtakes it; through the target's queue otherwise.
    void InvokeForUser(BInvoker* invoker, BMessage* message = nullptr);

protected:
    void LoopEnded() override;

private:
    // Who changed the frame: the program tells the display; a change the
    // display reports is already on screen.
    enum class FrameChange { ByProgram, OnDisplay };
    void ApplyFrame(BRect newFrame, FrameChange change);
    void HandleDisplayMessage(BMessage* message);
    BRect Limited(BRect frame) const;

    mutable std::mutex m_frameMutex;  // guards the title for other threads
    // The frame, kept apart from the window so that it can be read after
    // the window has gone (FrameOf).
    std::shared_ptr<kit::SharedWindowFrame> m_frame;
    std::string m_title;
    window_type m_type;
    uint32 m_flags;
    float m_minWidth = 0;
    float m_maxWidth = 32768;
    float m_minHeight = 0;
    float m_maxHeight = 32768;
    int32 m_geometrySerial = 0;
    bool m_shown = false;
    bool m_everShown = false;
    bool m_onDisplay = false;
    BView* m_topView;
    BButton* m_defaultButton = nullptr;
    BButton* m_escapeButton = nullptr;
    std::unordered_map<int32, BView*> m_views;
};
