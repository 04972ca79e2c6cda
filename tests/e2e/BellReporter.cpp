// Reports each bell the X server sounds, from whichever client rang it:
// "listening" once it hears them, then "bell 1", "bell 2" and so on, one
// line each. Exits 2 without a display, 3 when the server has no XKB.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 2;
    int opcode = 0, eventBase = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor))
        return 3;
    XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    // Heard from here on: the server has taken the selection.
    XSync(display, False);
    std::printf("listening\n");
    std::fflush(stdout);
    for (int bells = 0;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == eventBase && reinterpret_cast<XkbEvent*>(&event)->any.xkb_type == XkbBellNotify) {
            std::printf("bell %d\n", ++bells);
            std::fflush(stdout);
        }
    }
}
