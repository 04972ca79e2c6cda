#pragma once

#include "kit/interface/Window.h"

class BButton;
class BMessage;
class BStringView;
class BView;

// The about window: the application's banner picture, the release line and
// two buttons, Close (the default button) and Homepage..., both of which
// only hide the window. The application makes it once, on the first about
// request, and shows the same window again for every later one.
class RDAboutWin : public BWindow {
public:
    RDAboutWin();
    ~RDAboutWin() override;

    void MessageReceived(BMessage* message) override;
    // The window manager's close button hides the window as Close does, so
    // the application can show it again; only the application's own quit
    // closes it.
    bool QuitRequested() override;

private:
    BView* backView;
    BStringView* aboutText;
    BButton* closeButton;
    BButton* homeButton;
};
