#pragma once

// The protocol between the interface kit and the display that draws it.
//
// Windows and views keep their whole state in the kit's own objects, owned by
// the window's thread. Whatever a user should see is handed to the display
// engine as ordered requests; the engine carries them out on its own thread
// and never answers, except for Sync and the few calls marked as waiting.
// What the user does comes back as messages posted to the window: a click, a
// menu choice, typing, a move or resize, the close button — each in the order
// it happened. Requests meant for the application itself (the about
// request) go to the application object instead.
//
// The engine is installed once, at start-up; kit/qt holds the only one.
// Nothing here knows of Qt. Internal to the kit.

#include "kit/app/Messenger.h"
#include "kit/interface/GraphicsDefs.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Rect.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

// Windows, views, panels and alerts are known to the engine by their
// handler token.
using PeerId = int32;

// Private message codes the display posts to windows.
enum : uint32 {
    kControlInvoked = '_KCI',  // "view": the control the user clicked
    kMenuItemChosen = '_KMC',  // "view": the menu field, "item": the item's token
    kTextEdited = '_KTE',      // "view", "text", "serial": the text as the user left it
    kFrameChanged = '_KFC',    // "frame" (screen), "serial": moved or resized by the user
    kAlertAnswered = '_KAA',   // "index": the button the user pressed
};

// Pixels in the order of space (B_RGBA32 or B_RGBA32_BYTES), row by row
// without padding.
struct BitmapData {
    int32 width = 0;
    int32 height = 0;
    color_space space = B_RGBA32;
    std::vector<uint8> pixels;
};

// What a picture draws, recorded through a view: a text at its baseline, or
// a bitmap into a rectangle.
struct PictureOp {
    std::string text;
    BPoint baseline;
    rgb_color color;
    float fontSize;
    std::shared_ptr<const BitmapData> bitmap;
    BRect destination;
};
using PictureData = std::vector<PictureOp>;

struct MenuItemState {
    PeerId token = 0;
    std::string label;
    bool marked = false;
    bool enabled = true;
    bool separator = false;
};

enum class PeerKind { Plain, Box, StringView, Button, TextControl, MenuField, PictureButton, CheckBox };

// Everything a view's peer shows. A view sends it whole when it is attached
// and again whenever any part changes.
struct ViewState {
    PeerKind kind = PeerKind::Plain;
    std::string name;
    uint32 flags = 0;
    rgb_color viewColor { 255, 255, 255, 255 };
    bool hidden = false;
    std::string label;
    std::string text;
    int32 textSerial = 0;
    float divider = 0;
    alignment labelAlignment = B_ALIGN_LEFT;
    alignment textAlignment = B_ALIGN_LEFT;
    border_style border = B_FANCY_BORDER;
    bool enabled = true;
    int32 value = 0;
    bool isDefault = false;
    std::shared_ptr<const PictureData> pictureOff;
    std::shared_ptr<const PictureData> pictureOn;
    std::vector<MenuItemState> menuItems;
    std::string menuTitle;
    std::shared_ptr<const BitmapData> viewBitmap;
    uint32 viewBitmapOptions = 0;
    // The size, in pixels, of the text the view draws; 0 for the display's.
    float fontSize = 0;
};

struct WindowState {
    BRect frame;
    std::string title;
    window_type type = B_TITLED_WINDOW;
    uint32 flags = 0;
    std::weak_ptr<LooperPort> port;  // where the display posts what the user does
    // Where the user's requests to the whole application go (the about
    // request); empty when there is no application object.
    std::weak_ptr<LooperPort> application;
};

struct AlertState {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    std::vector<char> shortcuts;  // the key that presses each button, 0 for none
    int32 escapeButton = -1;  // the index of the button Escape presses
    bool warning = false;
    std::weak_ptr<LooperPort> port;
    // The window the alert speaks for, which it is placed over; -1 for
    // none, when the display places it over the window in front.
    PeerId owner = -1;
};

struct FilePanelState {
    bool save = false;
    bool filesOnly = true;
    bool multiple = false;
    bool modal = false;
    bool hideWhenDone = true;
    std::string directory;
    Messenger target;  // gets B_REFS_RECEIVED with "refs"
};

class DisplayEngine {
public:
    virtual ~DisplayEngine() = default;

    virtual void CreateWindow(PeerId window, const WindowState& state) = 0;
    virtual void DestroyWindow(PeerId window) = 0;
    virtual void SetWindowTitle(PeerId window, const std::string& title) = 0;
    // serial numbers the request; the display stamps the frames it reports
    // with the newest serial it has carried out, so a window can tell a
    // report of its own older request from the user's doing.
    virtual void SetWindowFrame(PeerId window, BRect frame, int32 serial) = 0;
    virtual void SetWindowSizeLimits(PeerId window, float minWidth, float maxWidth, float minHeight, float maxHeight) = 0;
    virtual void ShowWindow(PeerId window) = 0;
    virtual void HideWindow(PeerId window) = 0;
    virtual void SetDefaultButton(PeerId window, PeerId button) = 0;
    // The button Escape clicks; -1 for none.
    virtual void SetEscapeButton(PeerId window, PeerId button) = 0;

    // parent is the window itself for the window's top view's children.
    virtual void CreateView(PeerId window, PeerId parent, PeerId view, BRect frame, const ViewState& state) = 0;
    virtual void DestroyView(PeerId view) = 0;
    virtual void SetViewFrame(PeerId view, BRect frame) = 0;
    virtual void UpdateView(PeerId view, const ViewState& state) = 0;
    // The view takes the keyboard focus in its window, now if the window is
    // active, else when it next is.
    virtual void FocusView(PeerId view) = 0;

    // An alert is a window (made with CreateWindow) that the display fills
    // with the text and buttons and lays out itself.
    virtual void ShowAlert(PeerId alert, const AlertState& state) = 0;

    virtual void CreateFilePanel(PeerId panel, const FilePanelState& state) = 0;
    virtual void SetPanelDirectory(PeerId panel, const std::string& directory) = 0;
    virtual void SetPanelNameFilters(PeerId panel, const std::vector<std::string>& filters) = 0;
    virtual void SetPanelTitle(PeerId panel, const std::string& title) = 0;
    virtual void ShowFilePanel(PeerId panel) = 0;
    virtual void HideFilePanel(PeerId panel) = 0;
    virtual void DestroyFilePanel(PeerId panel) = 0;

    virtual void Beep() = 0;

    // Waiting calls: they return once the display has done everything asked
    // of it before. Never called on the display's own thread.
    virtual void Sync() = 0;
    virtual rgb_color PanelBackground() = 0;
    // The application's own pictures (a JPEG, PNG icons), as B_RGBA32.
    virtual std::shared_ptr<BitmapData> DecodeImage(const void* data, size_t size) = 0;
    // Where each screen lies in screen coordinates, the main screen first.
    virtual std::vector<BRect> ScreenFrames() = 0;
    // Whether a window goes where its frame says and reports where the user
    // moved it. Not where the window system alone places windows (Wayland):
    // there a window's frame holds only its size.
    virtual bool CanPlaceWindows() = 0;

    // Ends the display. The windows should be gone first; the peers of any
    // still on it go with it.
    virtual void Shutdown() = 0;
};

// The display, started on first use.
DisplayEngine& Display();

// The backend that draws the interface hands the kit a way to make its
// engine once, at start-up, before the first window (kit/qt/QtBackend.h).
// The interface layer itself links no toolkit.
using DisplayEngineFactory = std::unique_ptr<DisplayEngine> (*)();
void InstallDisplayEngine(DisplayEngineFactory factory);

}
