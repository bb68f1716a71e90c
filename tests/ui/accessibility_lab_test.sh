#!/bin/bash
# What a screen reader sees: the program on an accessibility bus of its own
# (a private D-Bus session with AT-SPI), its main window and, opened with
# Enter on the simulator's device, its setup window, read over AT-SPI.
# Every control that takes the focus, every button and field has a name, in
# English and, under LANG=de_DE.UTF-8, in German.
# Usage (through plim_lab_test ... WM): accessibility_lab_test.sh PLIM_DISCOVERER PLIM_DEVSIM
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

program=$1
devsim=$2
tree="$(dirname "$0")/accessible_tree.py"
title="Plim/OS Discoverer"

require_lab PLIM_LAB_LAN1
require_window_manager
make_work_dir

cat >"$work/devices" <<'DEVICES'
02:00:5E:20:00:01  198.18.0.31   255.255.255.0  198.18.0.1   198.18.0.31   boiler-1
DEVICES
start_devsim "$PLIM_LAB_LAN1" sim --devices "$work/devices" --seconds 60 || exit 1

# with-x turns accessibility off for the other tests; here it is the point.
unset NO_AT_BRIDGE GTK_A11Y
export program tree work title
# One run in English, one under LANG=de_DE.UTF-8: the names are translated
# like every other text. Arguments: locale, then the main window's names,
# "--", the setup window's names.
read_both_windows() {
    dbus-run-session -- bash -c '
        . "$0"
        language=$1
        shift
        main_names=()
        while [ "$1" != -- ]; do main_names+=("$1"); shift; done
        shift
        answered=$(grep -c "replies broadcast" "$work/sim.out")
        LANG=$language LC_ALL=$language "$program" >"$work/program-$language.out" 2>&1 &
        pid=$!
        more_answered() { [ "$(grep -c "replies broadcast" "$work/sim.out")" -gt "$answered" ]; }
        check "$language: the main window opens" wait_until 15 window_open
        check "$language: the main window: every control named" "$tree" plim-discoverer "$title" "${main_names[@]}"
        check "$language: the device answered its query" wait_until 10 more_answered
        sleep 0.5
        xdotool key Return
        check "$language: the setup window: every control named" "$tree" plim-discoverer boiler-1 "$@"
        wmctrl -c boiler-1
        close_window_and_wait "$pid" 10
        check "$language: the program ends with status 0" [ "$run_status" -eq 0 ]
        finish
    ' "$(dirname "$0")/../support/lab-test.sh" "$@" 2>>"$work/dbus.err"
}
status=0
read_both_windows C.UTF-8 "Devices" "Column headings" "Find rows" -- \
    "Commit the value" "Drop the typed value" "Value of the selected setting" "Settings" OK Cancel || status=1
read_both_windows de_DE.UTF-8 "Geräte" "Spaltenköpfe" "Zeilen suchen" -- \
    "Wert übernehmen" "Eingegebenen Wert verwerfen" "Wert der gewählten Einstellung" "Einstellungen" OK Abbrechen ||
    status=1
exit $status
