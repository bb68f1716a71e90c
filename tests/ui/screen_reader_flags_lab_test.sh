#!/bin/bash
# What a screen reader learns of the rows' flags and from the status line,
# over AT-SPI (see screen_reader_flags.py): the status bar and its fields,
# the rows of two devices with one IP and of one whose configured IP is not
# in use yet described in words, then, the last device gone silent, its row
# described as not answering after F5; in English and, under
# LANG=de_DE.UTF-8, in German.
# Usage (through plim_lab_test ... WM): screen_reader_flags_lab_test.sh PLIM_DISCOVERER PLIM_DEVSIM
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

program=$1
devsim=$2
flags="$(dirname "$0")/screen_reader_flags.py"
title="Plim/OS Discoverer"

require_lab PLIM_LAB_LAN1
require_window_manager
make_work_dir

cat >"$work/devices" <<'DEVICES'
02:00:5E:21:00:01  198.18.0.50   255.255.255.0  198.18.0.1   198.18.0.50   twin-a
02:00:5E:21:00:02  198.18.0.50   255.255.255.0  198.18.0.1   198.18.0.50   twin-b
02:00:5E:21:00:03  198.18.0.60   255.255.255.0  198.18.0.1   198.18.0.61   pending
02:00:5E:21:00:04  198.18.0.70   255.255.255.0  198.18.0.1   198.18.0.70   plain
02:00:5E:21:00:05  198.18.0.80   255.255.255.0  198.18.0.1   198.18.0.80   leaving
DEVICES
head -n 4 "$work/devices" >"$work/staying"
cat >"$work/C.UTF-8" <<'TEXTS'
title=Plim/OS Discoverer
devices=Devices
answered=All 5 devices answered
summary=5 devices · last query 
duplicate=IP 198.18.0.50 is used by another device too
configured=Configured IP 198.18.0.61 takes effect after a restart
not_answering= · 1 not answering · 
silent_row=Did not answer the last search; last answer 
silent_selected=Did not answer the search at 
TEXTS
cat >"$work/de_DE.UTF-8" <<'TEXTS'
title=Plim/OS Discoverer
devices=Geräte
answered=Alle 5 Geräte haben geantwortet
summary=5 Geräte · letzte Anfrage 
duplicate=IP 198.18.0.50 wird auch von einem anderen Gerät benutzt
configured=Die eingestellte IP 198.18.0.61 gilt erst nach einem Neustart
not_answering= · 1 antwortet nicht · 
silent_row=Hat auf die letzte Suche nicht geantwortet; letzte Antwort 
silent_selected=Hat auf die Suche um 
TEXTS

# with-x turns accessibility off for the other tests; here it is the point.
unset NO_AT_BRIDGE GTK_A11Y
export program flags work title devsim
read_in() { # locale
    dbus-run-session -- bash -c '
        . "$0"
        language=$1
        pids=()
        start_devsim "$PLIM_LAB_LAN1" all-$language --devices "$work/devices" --seconds 100 || exit 1
        all_pid=$devsim_pid
        LANG=$language LC_ALL=$language LANGUAGE= "$program" >"$work/program-$language.out" 2>&1 &
        pid=$!
        answered() { grep -q "replies broadcast" "$work/all-$language.out"; }
        check "$language: the main window opens" wait_until 15 window_open
        check "$language: the devices answered its query" wait_until 10 answered
        check "$language: the status bar and the rows flags read" \
            /usr/bin/python3 "$flags" "$work/$language" "$work/devices" flags
        stop_process "$all_pid"
        start_devsim "$PLIM_LAB_LAN1" staying-$language --devices "$work/staying" --seconds 100 || exit 1
        check "$language: after F5 the silent device is read as not answering" \
            /usr/bin/python3 "$flags" "$work/$language" "$work/devices" silent
        close_window_and_wait "$pid" 10
        check "$language: the program ends with status 0" [ "$run_status" -eq 0 ]
        stop_process "$devsim_pid"
        finish
    ' "$(dirname "$0")/../support/lab-test.sh" "$1" 2>>"$work/dbus.err"
}
status=0
read_in C.UTF-8 || status=1
read_in de_DE.UTF-8 || status=1
exit $status
