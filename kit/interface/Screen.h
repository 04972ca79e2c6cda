#pragma once

#include "kit/support/Rect.h"
#include "kit/support/SupportDefs.h"

// Which screen of the display; the main screen is the first.
struct screen_id {
    int32 id;
};
inline constexpr screen_id B_MAIN_SCREEN_ID = { 0 };

// A screen of the display and where it lies in screen coordinates. Each
// question goes to the display and waits for its answer, so it tells how
// the screens are at the moment of asking. Not for the display's own thread.
class BScreen {
public:
    explicit BScreen(screen_id which = B_MAIN_SCREEN_ID);

    // False once SetToNext has gone past the last screen, or for a screen
    // the display does not have.
    bool IsValid() const;
    // The next screen after this one; B_ERROR when there is none, after
    // which the object is no longer valid.
    status_t SetToNext();
    screen_id ID() const;
    // The whole screen, its last pixels included, as a window's frame is
    // given; an invalid rectangle when the screen is not valid.
    BRect Frame() const;
    // Whether the display lets a program place its windows: a window then
    // opens where its frame says, and its Frame() follows the user's moves.
    // Where it does not (the window system places every window, as Wayland
    // does), MoveTo has no effect on the screen and a window's Frame() is
    // right about its size alone. The same for every screen of the display.
    bool CanPlaceWindows() const;

private:
    screen_id m_id;
};
