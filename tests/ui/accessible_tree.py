#!/usr/bin/python3
"""What a screen reader sees of one window: its accessible tree over AT-SPI.

Usage: accessible_tree.py APPLICATION WINDOW-TITLE [EXPECTED-NAME...]
Prints the window's tree (role, name, focusable), not into tables that make
their cells on demand. Fails (status 1) when a
control that takes the focus, a button or a text field has no name, or when
an expected name is nowhere in the tree; status 2 when the window does not
show on the accessibility bus within 15 s.
"""
import sys
import time

import pyatspi

NAMED_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_SCROLL_PANE}


def find_window(application, title):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != application:
            continue
        for window in app:
            if window is not None and window.name == title:
                return window
    return None


def walk(node, depth, names, nameless):
    focusable = node.getState().contains(pyatspi.STATE_FOCUSABLE)
    print("  " * depth + f"[{node.getRoleName()}] {node.name!r}" + (" (focusable)" if focusable else ""))
    names.add(node.name)
    if not node.name and (focusable or node.getRole() in NAMED_ROLES):
        nameless.append(f"{node.getRoleName()} at depth {depth}")
    # A table's cells are made when asked for, and a screen reader reads
    # them through the table, never by walking every row.
    if node.getState().contains(pyatspi.STATE_MANAGES_DESCENDANTS):
        return
    for child in node:
        if child is not None:
            walk(child, depth + 1, names, nameless)


def main():
    application, title, expected = sys.argv[1], sys.argv[2], sys.argv[3:]
    deadline = time.monotonic() + 15
    window = find_window(application, title)
    while window is None and time.monotonic() < deadline:
        time.sleep(0.2)
        window = find_window(application, title)
    if window is None:
        print(f"no window {title!r} of {application!r} on the accessibility bus")
        return 2
    names, nameless = set(), []
    walk(window, 0, names, nameless)
    missing = [name for name in expected if name not in names]
    for what in nameless:
        print(f"nameless: {what}")
    for name in missing:
        print(f"missing: {name!r}")
    return 1 if nameless or missing else 0


if __name__ == "__main__":
    sys.exit(main())
