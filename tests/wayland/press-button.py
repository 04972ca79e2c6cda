#!/usr/bin/python3
# Presses a push button of a running application through the desktop's
# accessibility interface (AT-SPI), the one way to press a button of a
# native Wayland window without a seat: press-button.py APPLICATION LABEL
# SECONDS. Looks until the button shows up or the seconds run out; says
# "pressed" and ends with 0 once it has pressed it.
import sys
import time

import pyatspi


def find_button(node, label):
    if node is None:
        return None
    try:
        if node.getRoleName() == "push button" and node.name == label:
            return node
        for index in range(node.childCount):
            found = find_button(node.getChildAtIndex(index), label)
            if found is not None:
                return found
    except Exception:
        # A part of the tree that goes away while it is read.
        return None
    return None


def main():
    application, label, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    deadline = time.monotonic() + seconds
    seen = []
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        seen = []
        for index in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(index)
            if candidate is None:
                continue
            seen.append(candidate.name)
            if candidate.name != application:
                continue
            button = find_button(candidate, label)
            if button is not None:
                button.queryAction().doAction(0)
                print("pressed", flush=True)
                return 0
        time.sleep(0.2)
    print("no button %r in %r; applications seen: %r" % (label, application, seen), flush=True)
    return 1


sys.exit(main())
