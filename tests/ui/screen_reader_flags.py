#!/usr/bin/python3
"""What a screen reader learns of the rows' flags and from the status line, over AT-SPI.

Usage: screen_reader_flags.py LANGUAGE-FILE DEVICES-FILE PHASE

LANGUAGE-FILE holds the texts to expect, one "key=text" a line (title,
devices, answered, summary, duplicate, configured, not_answering,
silent_row, silent_selected). DEVICES-FILE is the simulator's device file
of the first phase: its first two devices share an IP address, its third
has another configured IP, its last is the one that goes silent. The
program must be running with its main window on the screen.

PHASE "flags": every device answered. The window has a status bar whose
fields are labels, each read whole: what happened, the selected device, the
count. Each row's description says its flags in words (the first cell's too,
which is what a screen reader reads with the current row): the two devices
with one IP say so, the third that its configured IP takes effect after a
restart, the others nothing. Selecting a row with the keys changes the
device's field, and a screen reader is told.

PHASE "silent": the last device no longer answers. F5 searches again; its
row comes back with the others, and its description says that it did not
answer; the count says how many did not, and selected, the device's field
says when.

Prints "ok: ..." or "FAILED: ..." for every check; exits 1 when one failed.
"""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader_walk as walk  # noqa: E402  (its helpers, beside this file)
from screen_reader_walk import cell_text, check, find, press, selected_rows, table_named, wait_for, window_named  # noqa: E402


def status_bar(window):
    return find(window, lambda n: n.getRole() == pyatspi.ROLE_STATUS_BAR)


def field_texts(bar):
    return [child.queryText().getText(0, -1) for child in bar if child is not None]


def description(table, row):
    return table.getRowDescription(row)


def rows_by_mac(table):
    return {cell_text(table.getAccessibleAt(row, 0)): row for row in range(table.nRows)}


def select(table, row):
    """Home, then Down to the row, as a user steps there."""
    press("Home", *["Down"] * row)
    return wait_for(lambda: selected_rows(table) == [row])


def flags(texts, devices, window, table):
    bar = status_bar(window)
    if not check("the window has a status bar", bar is not None):
        return
    check("its three fields are labels", bar.childCount == 3 and
          all(child.getRole() == pyatspi.ROLE_LABEL for child in bar), f"{[c.getRoleName() for c in bar]}")
    check(f"its count reads {texts['summary']!r}...",
          wait_for(lambda: field_texts(bar)[2].startswith(texts["summary"])), f"{field_texts(bar)}")
    check(f"what happened reads {texts['answered']!r}",
          wait_for(lambda: field_texts(bar)[0] == texts["answered"]), f"{field_texts(bar)}")
    check("each field's name is its text", [child.name for child in bar] == field_texts(bar),
          f"{[child.name for child in bar]}")
    print("  status bar |", " | ".join(field_texts(bar)))

    rows = rows_by_mac(table)
    macs = [device[0] for device in devices]
    expected = {macs[0]: texts["duplicate"], macs[1]: texts["duplicate"], macs[2]: texts["configured"]}
    for mac in macs:
        row = rows[mac]
        said = description(table, row)
        print("  row", row, "|", mac, "|", said)
        check(f"{mac}: the row's description is {expected.get(mac, '')!r}", said == expected.get(mac, ""), said)
        check(f"{mac}: its first cell, read with the current row, says the same",
              table.getAccessibleAt(row, 0).description == said)
        check(f"{mac}: its other cells say nothing more",
              all(table.getAccessibleAt(row, column).description == "" for column in range(1, table.nColumns)))

    # Stepping onto a row that shares its IP: the device's field says so,
    # and a screen reader is told of the change.
    del walk.events[:]
    check("the keys select the first device of the two", select(table, rows[macs[0]]))
    check("the device's field says that its IP is used by another device too",
          wait_for(lambda: field_texts(bar)[1].startswith(texts["duplicate"])), f"{field_texts(bar)}")
    device_field = bar.getChildAtIndex(1)
    check("the change of the device's field is told",
          wait_for(lambda: any(e.type.startswith("object:property-change:accessible-name") and e.source == device_field
                               for e in walk.events)), f"{[e.type for e in walk.events]}")
    check("the count's field still reads the count", field_texts(bar)[2].startswith(texts["summary"]))


def silent(texts, devices, window, table):
    bar = status_bar(window)
    if not check("the window has a status bar", bar is not None):
        return
    leaving = devices[-1][0]
    press("F5")

    def silent_row():
        rows = rows_by_mac(table)
        return leaving in rows and description(table, rows[leaving]).startswith(texts["silent_row"])
    check(f"F5: {leaving}'s row comes back described as not answering", wait_for(silent_row, 15),
          f"{[(mac, description(table, row)) for mac, row in rows_by_mac(table).items()]}")
    check(f"the count says {texts['not_answering']!r}",
          wait_for(lambda: texts["not_answering"] in field_texts(bar)[2]), f"{field_texts(bar)}")
    rows = rows_by_mac(table)
    print("  row", rows[leaving], "|", leaving, "|", description(table, rows[leaving]))
    others = [device[0] for device in devices[:-1]]
    check("the devices that answered are not described as silent",
          not any(description(table, rows[mac]).startswith(texts["silent_row"]) for mac in others))
    check(f"the keys select {leaving}", select(table, rows[leaving]))
    check(f"the device's field says {texts['silent_selected']!r}...",
          wait_for(lambda: field_texts(bar)[1].startswith(texts["silent_selected"])), f"{field_texts(bar)}")
    print("  status bar |", " | ".join(field_texts(bar)))


def main():
    texts = dict(line.rstrip("\n").split("=", 1) for line in open(sys.argv[1], encoding="utf-8") if "=" in line)
    devices = [line.split() for line in open(sys.argv[2], encoding="utf-8") if line.strip() and line[0] != "#"]
    phase = sys.argv[3]
    pyatspi.Registry.registerEventListener(walk.on_event, "object:property-change:accessible-name")

    window = wait_for(lambda: window_named(texts["title"]), 15)
    if not check("the main window is on the accessibility bus", window is not None):
        return 1
    table, _ = table_named(window, texts["devices"])
    if not check(f"the device list is a table named {texts['devices']!r}", table is not None):
        return 1
    check(f"it has a row per device ({len(devices)})", wait_for(lambda: table.nRows == len(devices), 10),
          f"{table.nRows} rows")
    if phase == "flags":
        flags(texts, devices, window, table)
    else:
        silent(texts, devices, window, table)
    return 1 if walk.failures else 0


if __name__ == "__main__":
    sys.exit(main())
