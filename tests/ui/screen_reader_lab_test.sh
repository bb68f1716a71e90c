#!/bin/bash
# A screen reader's walk through the program over AT-SPI (see
# screen_reader_walk.py): the device list read row by row with its column
# names, the selection followed on Up, Down, Home, End and a click, a device
# found by its MAC and opened, each of its settings read, and the "Update?"
# question heard as a dialog that names the device; answered Yes, the information bar's message read; in
# English and, under LANG=de_DE.UTF-8, in German.
# Usage (through plim_lab_test ... WM): screen_reader_lab_test.sh PLIM_DISCOVERER PLIM_DEVSIM
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

program=$1
devsim=$2
walk="$(dirname "$0")/screen_reader_walk.py"
title="Plim/OS Discoverer"

require_lab PLIM_LAB_LAN1
require_window_manager
make_work_dir

# Three devices; the one looked for is neither the first nor the last to
# answer, and its configured IP differs from the one it uses.
cat >"$work/devices" <<'DEVICES'
02:00:5E:20:00:01  198.18.0.31   255.255.255.0  198.18.0.1   198.18.0.31   boiler-1
02:00:5E:20:00:02  198.18.0.32   255.255.0.0    198.18.0.254 198.18.0.42   pump-2
02:00:5E:20:00:03  198.18.0.33   255.255.255.0  198.18.0.1   198.18.0.33   fan-3
DEVICES
cat >"$work/C.UTF-8" <<'TEXTS'
title=Plim/OS Discoverer
devices=Devices
headings=MAC|IP|Mask|Gate|Host
settings=Settings
setting_columns=Name|Value
setting_names=MAC|IP|Mask|Gate|Host
question=Update %s?
question_title=Setup
no=No
yes_key=alt+y
confirmed=Settings for %s confirmed: the device shows them
hide=Hide this message
TEXTS
cat >"$work/de_DE.UTF-8" <<'TEXTS'
title=Plim/OS Discoverer
devices=Geräte
headings=MAC|IP|Maske|Gateway|Host
settings=Einstellungen
setting_columns=Name|Wert
setting_names=MAC|IP|Maske|Gateway|Host
question=%s aktualisieren?
question_title=Einrichtung
no=Nein
yes_key=alt+j
confirmed=Einstellungen für %s bestätigt: das Gerät zeigt sie
hide=Diese Meldung ausblenden
TEXTS
start_devsim "$PLIM_LAB_LAN1" sim --devices "$work/devices" --seconds 100 || exit 1

# with-x turns accessibility off for the other tests; here it is the point.
unset NO_AT_BRIDGE GTK_A11Y
export program walk work title
walk_in() { # locale
    dbus-run-session -- bash -c '
        . "$0"
        language=$1
        answered=$(grep -c "replies broadcast" "$work/sim.out")
        LANG=$language LC_ALL=$language LANGUAGE= "$program" >"$work/program-$language.out" 2>&1 &
        pid=$!
        more_answered() { [ "$(grep -c "replies broadcast" "$work/sim.out")" -gt "$answered" ]; }
        check "$language: the main window opens" wait_until 15 window_open
        check "$language: the devices answered its query" wait_until 10 more_answered
        check "$language: a screen reader reads the rows, finds a device and its settings and hears the question" \
            /usr/bin/python3 "$walk" "$work/$language" "$work/devices" 02:00:5E:20:00:02
        close_window_and_wait "$pid" 10
        check "$language: the program ends with status 0" [ "$run_status" -eq 0 ]
        finish
    ' "$(dirname "$0")/../support/lab-test.sh" "$1" 2>>"$work/dbus.err"
}
status=0
walk_in C.UTF-8 || status=1
walk_in de_DE.UTF-8 || status=1
exit $status
