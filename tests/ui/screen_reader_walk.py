#!/usr/bin/python3
"""A screen reader's walk through the program, over AT-SPI as Orca meets it.

Usage: screen_reader_walk.py LANGUAGE-FILE DEVICES-FILE MAC

LANGUAGE-FILE holds the texts to expect, one "key=text" a line (title,
devices, headings as "MAC|IP|Mask|Gate|Host", settings, setting_columns as
"Name|Value", setting_names as "MAC|IP|Mask|Gate|Host", question with %s
for the device ("MAC (host)"), question_title, no, yes_key (the key of Yes,
e.g. alt+y), confirmed with %s for the MAC, hide).
DEVICES-FILE is the simulator's device file (MAC, IP, mask, gate,
configured IP, host). The program must be running with its main window on
the screen and every device answered.

In the main window: the device list is a table with the five headings as
its column headers and one row per device, every visible cell readable with
its column's name; Down, End, Up, Home and a click move the selection, each
told by an active-descendant and a selection event, and F5's emptied and
refilled rows are told as changes of the table. Then the device MAC is
found by reading the MAC cells, selected with the keys and opened with
Enter; in its setup window each setting is read from the "Settings" table,
the list is stepped through with Down, and OK brings the "Update?" question:
a dialog described by its text, which names the device, its focused button
No (nothing changed) before Escape closes it. Opened again and answered Yes
(by its key), the device shows its settings: the information bar above the
list says so, its message read whole, its close button reached from the list
with Shift+Tab.

Prints "ok: ..." or "FAILED: ..." for every check; exits 1 when one failed.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APPLICATION = "plim-discoverer"
failures = 0
events = []


def check(what, condition, detail=""):
    global failures
    if condition:
        print(f"ok: {what}")
    else:
        failures += 1
        print(f"FAILED: {what}" + (f" ({detail})" if detail else ""))
    return condition


def pump(seconds=0.05):
    """Runs the main loop, so that the events the program raised arrive."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def wait_for(condition, seconds=5.0):
    end = time.monotonic() + seconds
    while True:
        pump()
        value = condition()
        if value or time.monotonic() >= end:
            return value


def press(*keys):
    for key in keys:
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)
        pump(0.1)


def click(x, y):
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)
    pump(0.1)


def on_event(event):
    try:
        if event.host_application is not None and event.host_application.name != APPLICATION:
            return
    except Exception:  # an application that went away meanwhile
        return
    events.append(event)


def window_named(title):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != APPLICATION:
            continue
        for window in app:
            if window is not None and window.name == title:
                return window
    return None


def find(node, predicate):
    """Depth-first, not into tables, whose cells a screen reader never walks."""
    if predicate(node):
        return node
    if node.getState().contains(pyatspi.STATE_MANAGES_DESCENDANTS):
        return None
    for child in node:
        if child is not None:
            found = find(child, predicate)
            if found is not None:
                return found
    return None


def label_anywhere(text):
    """A label of the program's, in whichever of its windows."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != APPLICATION:
            continue
        for window in app:
            found = window and find(window, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name == text)
            if found:
                return found
    return None


def table_named(window, name):
    found = find(window, lambda n: n.getRole() == pyatspi.ROLE_TABLE and n.name == name)
    return found.queryTable() if found is not None else None, found


def cell_text(cell):
    return cell.queryText().getText(0, -1)


def row_of(table_object, cell):
    return table_object.queryTable().getRowAtIndex(cell.getIndexInParent())


def selected_rows(table):
    return list(table.getSelectedRows())


def read_rows(table, names):
    """Every visible row as a screen reader speaks it: "heading: text" per cell."""
    rows = []
    for row in range(table.nRows):
        cells = [table.getAccessibleAt(row, column) for column in range(table.nColumns)]
        if not cells[0].getState().contains(pyatspi.STATE_SHOWING):
            continue
        spoken = [f"{names[column]}: {cell_text(cell)}" for column, cell in enumerate(cells)]
        print("  row", row, "|", ", ".join(spoken))
        rows.append([cell_text(cell) for cell in cells])
    return rows


def step(what, table, table_object, action, expected_row, moves=True):
    """One key press or click: the selection ends on expected_row, told by
    a selection event and, when the current row moves, an active-descendant
    event naming that row's first cell."""
    del events[:]
    action()
    selected = wait_for(lambda: selected_rows(table) == [expected_row] and (
        not moves or any(e.type == "object:active-descendant-changed" for e in events)))
    check(f"{what}: row {expected_row} selected", selected, f"selected {selected_rows(table)}")
    told = [e for e in events if e.type == "object:active-descendant-changed" and e.source == table_object]
    if moves:
        check(f"{what}: the current row is told",
              told and row_of(table_object, told[-1].any_data) == expected_row,
              f"{[row_of(table_object, e.any_data) for e in told]}")
    check(f"{what}: the selection change is told",
          any(e.type == "object:selection-changed" and e.source == table_object for e in events))
    first = table.getAccessibleAt(expected_row, 0).getState()
    check(f"{what}: its first cell is selected and focused",
          first.contains(pyatspi.STATE_SELECTED) and first.contains(pyatspi.STATE_FOCUSED))


def main():
    texts = dict(line.rstrip("\n").split("=", 1) for line in open(sys.argv[1], encoding="utf-8") if "=" in line)
    devices = [line.split() for line in open(sys.argv[2], encoding="utf-8") if line.strip() and line[0] != "#"]
    wanted_mac = sys.argv[3]
    headings = texts["headings"].split("|")

    for kind in ("object:active-descendant-changed", "object:selection-changed", "object:state-changed:focused",
                 "object:model-changed"):
        pyatspi.Registry.registerEventListener(on_event, kind)

    window = wait_for(lambda: window_named(texts["title"]), 15)
    if not check("the main window is on the accessibility bus", window is not None):
        return 1
    table, table_object = table_named(window, texts["devices"])
    if not check(f"the device list is a table named {texts['devices']!r}", table is not None):
        return 1
    names = [table.getColumnHeader(column).name for column in range(table.nColumns)]
    check("its column headers are the headings", names == headings, f"{names}")
    check("the headings are its column descriptions",
          [table.getColumnDescription(column) for column in range(table.nColumns)] == headings)
    check(f"it has one row per device ({len(devices)})", wait_for(lambda: table.nRows == len(devices)),
          f"{table.nRows} rows")
    rows = read_rows(table, names)
    expected = sorted([device[0], device[1], device[2], device[3], device[5] if len(device) > 5 else ""]
                      for device in devices)
    check("every row reads as its device's MAC, IP, mask, gateway and host", sorted(rows) == expected,
          f"{rows}")

    # The top row is current (not yet selected) once rows are there.
    check("the top row is the current one",
          wait_for(lambda: table.getAccessibleAt(0, 0).getState().contains(pyatspi.STATE_FOCUSED)))
    check("no row is selected yet", selected_rows(table) == [])
    last = table.nRows - 1
    step("Down", table, table_object, lambda: press("Down"), 0, moves=False)
    step("Down again", table, table_object, lambda: press("Down"), 1)
    step("End", table, table_object, lambda: press("End"), last)
    step("Up", table, table_object, lambda: press("Up"), last - 1)
    step("Home", table, table_object, lambda: press("Home"), 0)
    x, y, width, height = table.getAccessibleAt(last, 1).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    step("a click on the last row's IP", table, table_object, lambda: click(x + width // 2, y + height // 2), last)

    # F5 empties the rows and the devices' answers bring them back: told as
    # changes of the table's rows.
    del events[:]
    press("F5")
    check("F5: the emptied and refilled rows are told",
          wait_for(lambda: any(e.type == "object:model-changed" and e.source == table_object for e in events)
                   and table.nRows == len(devices), 10), f"{[e.type for e in events]}, {table.nRows} rows")
    check("F5: the top row is current again",
          wait_for(lambda: table.getAccessibleAt(0, 0).getState().contains(pyatspi.STATE_FOCUSED)))

    # Find the device by its MAC, as a user reads down the column.
    macs = [cell_text(table.getAccessibleAt(row, 0)) for row in range(table.nRows)]
    if not check(f"the MAC {wanted_mac} is in the list", wanted_mac in macs, f"{macs}"):
        return 1
    target = macs.index(wanted_mac)
    press("Home", *["Down"] * target)
    check("the keys reach its row",
          wait_for(lambda: selected_rows(table) == [target]) and
          cell_text(table.getAccessibleAt(selected_rows(table)[0], 0)) == wanted_mac)
    device = next(d for d in devices if d[0] == wanted_mac)
    host = device[5] if len(device) > 5 else ""
    press("Return")

    setup = wait_for(lambda: window_named(host), 10)
    if not check(f"Enter opens its setup window {host!r}", setup is not None):
        return 1
    settings, settings_object = table_named(setup, texts["settings"])
    if not check(f"the setup window's list is a table named {texts['settings']!r}", settings is not None):
        return 1
    check("its columns are named",
          [settings.getColumnDescription(c) for c in range(settings.nColumns)] == texts["setting_columns"].split("|"))
    lines = [[cell_text(settings.getAccessibleAt(row, column)) for column in range(settings.nColumns)]
             for row in range(settings.nRows)]
    for line in lines:
        print("  setting |", ": ".join(line))
    wanted_lines = [list(pair) for pair in zip(texts["setting_names"].split("|"),
                                               [device[0], device[4], device[2], device[3], host])]
    check("every setting reads with its name and the device's value (IP: the configured one)",
          lines == wanted_lines, f"{lines}")
    focused = wait_for(lambda: find(setup, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED)
                                    and n.getRole() == pyatspi.ROLE_PUSH_BUTTON))
    check("OK has the focus when the window opens", focused is not None and focused.name == "OK",
          f"{focused.name if focused else None}")
    # Shift+Tab reaches the list; its first Down selects the first line.
    press("shift+Tab")
    step("the settings' Down", settings, settings_object, lambda: press("Down"), 0, moves=False)
    step("the settings' Down again", settings, settings_object, lambda: press("Down"), 1)
    step("the settings' End", settings, settings_object, lambda: press("End"), settings.nRows - 1)

    # Tab back to OK; Return there asks the question, which names the device.
    press("Tab")
    del events[:]
    press("Return")
    asked = texts["question"].replace("%s", f"{wanted_mac} ({host})" if host else wanted_mac)
    question = wait_for(lambda: label_anywhere(asked), 10)
    check(f"OK asks {asked!r}", question is not None)
    dialog = wait_for(lambda: window_named(texts["question_title"]), 10)
    check("the question is a dialog", dialog is not None and dialog.getRole() == pyatspi.ROLE_DIALOG,
          f"{dialog.getRoleName() if dialog else None}")
    check("... described by its text", dialog is not None and dialog.description.startswith(asked + "\n"),
          f"{dialog.description if dialog else None!r}")
    print("  question |", " ".join((dialog.description if dialog else "").split()))
    no = wait_for(lambda: next((e.source for e in events if e.type.startswith("object:state-changed:focused")
                                and e.detail1 == 1 and e.source.getRole() == pyatspi.ROLE_PUSH_BUTTON), None))
    check(f"nothing changed: the question's focused button is {texts['no']!r}", no is not None and no.name == texts["no"],
          f"{no.name if no else None}")
    press("Escape")
    check("No (Escape) closes the question and the setup window", wait_for(lambda: window_named(host) is None, 10))

    # Once more, with Yes: the device shows the settings it was sent, and the
    # bar above the list says so, read whole; Shift+Tab from the list
    # reaches its close button.
    check("the rows come back after the setup window", wait_for(lambda: table.nRows == len(devices), 10))
    x, y, width, height = table.getAccessibleAt(0, 0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    click(x + width // 2, y + height // 2)
    macs = [cell_text(table.getAccessibleAt(row, 0)) for row in range(table.nRows)]
    press("Home", *["Down"] * macs.index(wanted_mac), "Return")
    setup = wait_for(lambda: window_named(host), 10)
    if not check("Enter opens its setup window again", setup is not None):
        return 1
    check("OK has the focus again", wait_for(lambda: find(setup, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED)
                                                     and n.getRole() == pyatspi.ROLE_PUSH_BUTTON) is not None))
    press("Return")
    check(f"OK asks {asked!r} again", wait_for(lambda: label_anywhere(asked), 10) is not None)
    press(texts["yes_key"])
    confirmed = texts["confirmed"].replace("%s", wanted_mac)
    bar = wait_for(lambda: find(window, lambda n: n.getRole() == pyatspi.ROLE_INFO_BAR
                                and n.getState().contains(pyatspi.STATE_SHOWING)), 10)
    if not check("Yes: an information bar shows above the list", bar is not None):
        return 1
    check(f"the bar is named by its message {confirmed!r}", wait_for(lambda: bar.name == confirmed, 10),
          f"{bar.name!r}")
    said = find(bar, lambda n: n.getRole() == pyatspi.ROLE_LABEL and " ".join(n.name.split()) == confirmed)
    check("its text is a label in it, whole", said is not None)
    print("  bar |", bar.name)
    x, y, width, height = table.getAccessibleAt(0, 0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    click(x + width // 2, y + height // 2)
    del events[:]
    press("shift+Tab")
    hide = wait_for(lambda: next((e.source for e in events if e.type.startswith("object:state-changed:focused")
                                  and e.detail1 == 1 and e.source.getRole() == pyatspi.ROLE_PUSH_BUTTON), None))
    check(f"Shift+Tab from the list reaches its button {texts['hide']!r}", hide is not None and hide.name == texts["hide"],
          f"{hide.name if hide else None}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
