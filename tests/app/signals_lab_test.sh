#!/bin/bash
# plim-discoverer ends on SIGTERM, SIGINT and SIGHUP as it ends through its
# close box, in the lab under Xvfb with openbox: the window moved and resized
# by the window manager (as a person drags it), then the signal; the program
# ends with status 0 and stores the placement the person set, the same that
# the close box stores after the same moves. Also with the "Save list as"
# dialog open (a modal loop of its own), which goes as if cancelled.
# Prints how long each close took.
# Usage (through plim_lab_test ... WM): signals_lab_test.sh PLIM_DISCOVERER PLIM_DEVSIM
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

program=$1
devsim=$2
title="Plim/OS Discoverer"

require_lab PLIM_LAB_LAN1
require_window_manager
make_work_dir

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

keys_of() { # settings file [group]: the placement keys as "x=.. y=.. w=.. h=.." in the file's order
    awk -v want="[${2:-MainFrame}]" '/^\[/ {group=$0} group==want && /^[xywh]=/ {printf "%s%s", sep, $0; sep=" "} END {print ""}' "$1" 2>/dev/null
}
window_id() { wmctrl -l | awk -v title="$title" '{t = $0; for (k = 0; k < 3; k++) sub(/^[^ ]+ +/, "", t); if (t == title) {print $1; exit}}'; }
width_is() { [ "$(xwininfo -id "$(window_id)" 2>/dev/null | awk '/Width:/ {print $2}')" = "$1" ]; }
dialog_open() { wmctrl -l | grep -q -- " Save list as\$"; }
setup_gone() { ! wmctrl -l | grep -q -- " boiler-4\$" && window_gone; }

# Starts the program with its own settings folder, moves and resizes its
# window through the window manager and waits until it has that size; sets
# $run_pid and $config.
start_and_place() { # name
    config="$work/$1/.config"
    mkdir -p "$config"
    XDG_CONFIG_HOME=$config "$program" >"$work/$1.out" 2>"$work/$1.err" &
    run_pid=$!
    track "$run_pid"
    check "$1: the main window opens" wait_until 15 window_open
    wmctrl -F -r "$title" -e 0,210,160,520,330
    check "$1: the window manager moved and resized it" wait_until 10 width_is 520
    # The layout follows the new size in idle time, long before a person's next step.
    sleep 0.5
}

# Waits for the program to end; sets $run_status (124 when it did not end
# within 10 s: then killed) and prints how long it took from $1 (ms).
gone_within() { # ms: polls every 5 ms, so that the time printed is close
    local deadline=$(( $(now_ms) + $1 ))
    until process_gone "$run_pid"; do
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.005
    done
}
wait_end() { # name started_ms
    if gone_within 10000; then
        wait "$run_pid"
        run_status=$?
    else
        kill -KILL "$run_pid" 2>/dev/null
        wait "$run_pid" 2>/dev/null
        run_status=124
    fi
    echo "$1: ended with status $run_status, $(( $(now_ms) - $2 )) ms after the request"
}

# --- the close box: what the program stores after these moves
start_and_place close_box
started=$(now_ms)
wmctrl -F -c "$title"
wait_end close_box "$started"
check "close box: status 0" [ "$run_status" = 0 ]
reference=$(keys_of "$config/PlimDiscoverer.conf")
echo "close box stored: $reference"
check "close box: the moved and resized place is stored, not the default" \
    test -n "$reference" -a "$reference" != "x=50 y=50 w=350 h=200"

# --- each signal
for signal in TERM INT HUP; do
    start_and_place "$signal"
    started=$(now_ms)
    kill -s "$signal" "$run_pid"
    wait_end "SIG$signal" "$started"
    check "SIG$signal: the program closes with status 0, as through its close box" [ "$run_status" = 0 ]
    check "SIG$signal: it stored the place the person set ($reference)" \
        test "$(keys_of "$config/PlimDiscoverer.conf")" = "$reference"
    check "SIG$signal: the window is gone" wait_until 5 window_gone
done

# --- a signal while a modal dialog is open
start_and_place dialog
# Ctrl+S as a person presses it, again until the window has the focus.
press_save() { xdotool key ctrl+s; wait_until 2 dialog_open; }
check "dialog: Save list as is open" wait_until 10 press_save
started=$(now_ms)
kill -s TERM "$run_pid"
wait_end dialog "$started"
check "dialog: SIGTERM closes the dialog and the program with status 0" [ "$run_status" = 0 ]
check "dialog: it stored the place the person set" test "$(keys_of "$config/PlimDiscoverer.conf")" = "$reference"
check "dialog: nothing was saved" test -z "$(find "$work/dialog" -name 'devices.*')"

# --- a signal while the toolkit's own message box is open: the error of a
# list that cannot be written
start_and_place message
check "message: Save list as is open" wait_until 10 press_save
xdotool type --delay 30 /sys/plim-devices.csv
xdotool key Return
sleep 1
check "message: the box saying it cannot be written is open" wait_until 10 dialog_open
started=$(now_ms)
kill -s TERM "$run_pid"
wait_end message "$started"
check "message: SIGTERM closes the box and the program with status 0" [ "$run_status" = 0 ]
check "message: it stored the place the person set" test "$(keys_of "$config/PlimDiscoverer.conf")" = "$reference"

# --- a signal while a device's setup window is open: as the close box with it open
printf '02:00:5E:40:00:01  198.18.0.41  255.255.255.0  198.18.0.1  198.18.0.41  boiler-4\n' >"$work/devices"
start_devsim "$PLIM_LAB_LAN1" sim --devices "$work/devices" --seconds 120 || exit 1
setup_open() { wmctrl -l | grep -q -- " boiler-4\$"; }
# Down selects the device's row once it is there, Return opens its setup.
open_setup() { xdotool key Down Return; wait_until 2 setup_open; }
start_and_place setup_close_box
check "setup, close box: the device's setup window opens" wait_until 15 open_setup
wmctrl -F -r boiler-4 -e 0,640,300,380,260
sleep 0.5
started=$(now_ms)
wmctrl -F -c "$title"
wait_end setup_close_box "$started"
setup_reference=$(keys_of "$config/PlimDiscoverer.conf" PropertyFrame)
echo "close box with the setup window open stored: $(keys_of "$config/PlimDiscoverer.conf") / $setup_reference"
for signal in TERM HUP; do
    start_and_place "setup_$signal"
    check "setup, SIG$signal: the device's setup window opens" wait_until 15 open_setup
    wmctrl -F -r boiler-4 -e 0,640,300,380,260
    sleep 0.5
    started=$(now_ms)
    kill -s "$signal" "$run_pid"
    wait_end "setup_$signal" "$started"
    check "setup, SIG$signal: status 0" [ "$run_status" = 0 ]
    check "setup, SIG$signal: the main window's place as set" test "$(keys_of "$config/PlimDiscoverer.conf")" = "$reference"
    check "setup, SIG$signal: the setup window's as the close box stores it ($setup_reference)" \
        test "$(keys_of "$config/PlimDiscoverer.conf" PropertyFrame)" = "$setup_reference"
    check "setup, SIG$signal: no window is left" wait_until 5 setup_gone
done

finish
