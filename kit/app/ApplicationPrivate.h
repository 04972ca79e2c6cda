#pragma once

// What the interface layer tells the application about windows and the
// display. Internal to the kit.

class BLooper;
class BWindow;

namespace kit {

// Windows take part in the application's quit and keep it from ending
// before they are gone.
void RegisterWindow(BWindow* window, BLooper* looper);
// The window's loop has ended; it will not be asked again.
void UnregisterWindow(BLooper* looper);
// The window object has been freed.
void WindowFreed();

// The display the interface layer runs; shut down when the application
// object goes, after its last window.
class DisplayLink {
public:
    virtual ~DisplayLink() = default;
    virtual void Shutdown() = 0;
};
void InstallDisplay(DisplayLink* display);

}
