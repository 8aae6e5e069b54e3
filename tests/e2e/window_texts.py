#!/usr/bin/env python3
"""Prints the texts of a window of the program as a screen reader reads them, over AT-SPI.

    window_texts.py APPLICATION WINDOW

One line per label of the showing top-level window named WINDOW (a message box's caption), in
the window's order; a label's text that runs over several lines is printed on one. Waits up to
ten seconds for the application and the window to appear on the accessibility bus.
"""
import sys
import time

import pyatspi


def walk(node):
    yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)


def find_window(application, name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is None or app.name != application:
            continue
        for window_index in range(app.childCount):
            window = app.getChildAtIndex(window_index)
            if (window is not None and window.name == name
                    and window.getState().contains(pyatspi.STATE_SHOWING)):
                return window
    return None


def main():
    deadline = time.monotonic() + 10
    window = None
    while window is None and time.monotonic() < deadline:
        window = find_window(sys.argv[1], sys.argv[2])
        if window is None:
            time.sleep(0.2)
    if window is None:
        print("no window %r of %r on the accessibility bus" % (sys.argv[2], sys.argv[1]),
              file=sys.stderr)
        return 2
    for node in walk(window):
        if node.getRole() == pyatspi.ROLE_LABEL and node.name:
            print(" ".join(node.name.split()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
