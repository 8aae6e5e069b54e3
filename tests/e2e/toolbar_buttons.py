#!/usr/bin/env python3
"""Lists the buttons of the program's toolbars as a screen reader sees them, over AT-SPI.

    toolbar_buttons.py APPLICATION

One line per button, in the toolbars' order: the toolbar's name, the button's name ("-" for a
button without one; the toolbar's overflow button is "More Buttons"), its rectangle on the screen
(x y width height), whether it is showing, and the command id it sends ("-" for none),
separated by tabs. The id comes from the button's description, which ends in "command N".
Waits up to ten seconds for the application to appear on the accessibility bus.
"""
import re
import sys
import time

import pyatspi


# The command id that ends a button's description: "Print Game (command 515)", "command 3001".
COMMAND = re.compile(r"\bcommand (\d+)\)?$")


def find_application(name):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def walk(node):
    yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)


def main():
    app = find_application(sys.argv[1])
    if app is None:
        print("no application %r on the accessibility bus" % sys.argv[1], file=sys.stderr)
        return 2
    # Qt shows a checkable button as a check box.
    buttons = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX)
    for toolbar in walk(app):
        if toolbar.getRole() != pyatspi.ROLE_TOOL_BAR:
            continue
        for index in range(toolbar.childCount):
            button = toolbar.getChildAtIndex(index)
            if button is None or button.getRole() not in buttons:
                continue
            box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            showing = button.getState().contains(pyatspi.STATE_SHOWING)
            command = COMMAND.search(button.description or "")
            print("%s\t%s\t%d %d %d %d\t%s\t%s" % (toolbar.name, button.name or "-", box.x,
                                                  box.y, box.width, box.height,
                                                  "showing" if showing else "hidden",
                                                  command.group(1) if command else "-"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
