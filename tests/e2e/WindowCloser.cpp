// Asks the window manager to close one window, as its title bar's close
// button does: the manager sends that window alone WM_DELETE_WINDOW. Unlike
// a shortcut typed at the keyboard, the request names the window, so it
// cannot reach another one that took the focus in the meantime. Exits 1
// without a window id, 2 without a display.
#include <X11/Xlib.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    Window window = std::strtoul(argv[1], nullptr, 0);
    if (window == 0)
        return 1;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 2;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // from a user's action, as a pager or task bar sends it
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
        &event);
    XCloseDisplay(display);
    return 0;
}
