#!/bin/bash
# Return pressed in haste, or held, on the device list sends nothing: the
# program in the lab under Xvfb with openbox, a simulated device, the keys
# through the X server as a person presses them.
#   Five Returns a third of a second apart: the first opens the setup window,
#   the second presses its OK, the third meets "Update?", which changes
#   nothing, so its default is No; no set telegram reaches the device.
#   Return held down for two seconds (the X server repeating it): the setup
#   window opens and its OK is not pressed while the key is held; released,
#   a fresh Return presses OK.
# Usage (through plim_lab_test ... WM): return_burst_lab_test.sh PLIM_DISCOVERER PLIM_DEVSIM
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

program=$1
devsim=$2
title="Plim/OS Discoverer"
host=press-1

require_lab PLIM_LAB_LAN1
require_window_manager
make_work_dir

echo "02:00:5E:40:00:01 198.18.0.41 255.255.255.0 198.18.0.1 198.18.0.41 $host" >"$work/devices"
start_devsim "$PLIM_LAB_LAN1" sim --devices "$work/devices" --seconds 120 --json || exit 1

XDG_CONFIG_HOME="$work/config" "$program" >"$work/program.out" 2>&1 &
pid=$!
track "$pid"

heard() { grep -c "\"type\":$1," "$work/sim.out"; } # type: datagrams of that type the device heard
replied() { grep -q '"event":"replied"' "$work/sim.out"; }
titled() { wmctrl -l | grep -q -- " $1\$"; } # title
# Every 50 ms, the titles of the windows open, into FILE, until STOP exists.
watch_windows() { # file stop
    while [ ! -e "$2" ]; do
        wmctrl -l | sed 's/^[^ ]* *[^ ]* *[^ ]* //' >>"$1"
        sleep 0.05
    done
}
# Closes what the keys left open (Update?, then the setup window) with
# Escape, as a person would.
close_setup_windows() {
    local tries
    for tries in 1 2 3 4 5; do
        titled Setup || titled "$host" || return 0
        xdotool key Escape
        sleep 0.5
    done
    ! titled Setup && ! titled "$host"
}

check "the main window opens" wait_until 15 window_open
check "the device answers its query" wait_until 10 replied
sleep 1  # its row is on top, the current one

# --- five Returns in haste
queries_before=$(heard 0)
watch_windows "$work/burst.titles" "$work/burst.stop" &
watcher=$!
xdotool key --delay 330 Return Return Return Return Return
sleep 3
touch "$work/burst.stop"
wait "$watcher"
check "the Returns opened the setup window" grep -qx -- "$host" "$work/burst.titles"
check "... and reached Update?" grep -qx Setup "$work/burst.titles"
check "five Returns send no set telegram" [ "$(heard 2)" = 0 ]
check "... while the setup window's closing asked the device again" [ "$(heard 0)" -gt "$queries_before" ]
check "what the keys left open closes with Escape" close_setup_windows

# --- Return held for two seconds
check "the device answers again" wait_until 10 [ "$(heard 0)" -gt "$queries_before" ]
sleep 1
watch_windows "$work/held.titles" "$work/held.stop" &
watcher=$!
xdotool keydown Return
sleep 2
xdotool keyup Return
sleep 0.5
touch "$work/held.stop"
wait "$watcher"
check "the held Return opened the setup window" grep -qx -- "$host" "$work/held.titles"
check "... and pressed nothing in it: no Update?" bash -c "! grep -qx Setup '$work/held.titles'"
check "... the setup window is still open" titled "$host"
xdotool key Return
check "released, a fresh Return presses OK" wait_until 5 titled Setup
check "the held Return sent no set telegram" [ "$(heard 2)" = 0 ]
check "Escape closes Update? and the setup window" close_setup_windows

close_window_and_wait "$pid" 10
check "the program ends with status 0 (was $run_status)" [ "$run_status" = 0 ]
check "nothing was sent to the device but queries" [ "$(heard 2)" = 0 ]
finish
