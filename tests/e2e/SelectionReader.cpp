// Prints the X server's primary selection as UTF-8 text: what a person
// selected in some window. Exits 1 when nobody holds a selection, 2 without
// a display, 3 when the holder never answers. With --clear it ends the
// selection instead, so that the next one is surely new.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <poll.h>

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 2;
    if (argc > 1 && std::strcmp(argv[1], "--clear") == 0) {
        XSetSelectionOwner(display, XA_PRIMARY, None, CurrentTime);
        XCloseDisplay(display);
        return 0;
    }
    // The holder writes the text into a property of a window of ours.
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    Atom text = XInternAtom(display, "UTF8_STRING", False);
    Atom property = XInternAtom(display, "SELECTION_READER", False);
    XConvertSelection(display, XA_PRIMARY, text, property, window, CurrentTime);
    XFlush(display);
    for (;;) {
        while (XPending(display) == 0) {
            pollfd connection { ConnectionNumber(display), POLLIN, 0 };
            if (poll(&connection, 1, 10000) <= 0)
                return 3;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionNotify)
            continue;
        if (event.xselection.property == None)
            return 1;
        Atom type;
        int format;
        unsigned long count;
        unsigned long left;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, property, 0, 1 << 20, False, AnyPropertyType, &type, &format, &count,
            &left, &data);
        if (data != nullptr) {
            std::fwrite(data, 1, count, stdout);
            XFree(data);
        }
        XCloseDisplay(display);
        return 0;
    }
}
