#!/bin/bash
# plim-discoverer end to end, in the lab under Xvfb with openbox:
#   the library's command line (unknown option, stray parameter) ends
#   the program before any window and writes nothing;
#   a normal run answers the simulator's devices with its start-up query,
#   writes nothing while it runs and the four placement keys when the window
#   is closed through the window manager, then exits 0 promptly;
#   the same with no device answering, with port 10999 already taken, with a
#   damaged settings file and with one that cannot be written (reported in
#   one line on stderr, no dialog).
# Usage (through plim_lab_test ... WM): discoverer_lab_test.sh PLIM_DISCOVERER PLIM_DEVSIM
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

program=$1
devsim=$2
title="Plim/OS Discoverer"

require_lab PLIM_LAB_LAN1
require_window_manager
make_work_dir

# Starts the program with XDG_CONFIG_HOME=$1 and the remaining arguments;
# sets $run_pid.
start_program() { # config_home name args...
    local config=$1 name=$2
    shift 2
    XDG_CONFIG_HOME=$config "$program" "$@" >"$work/$name.out" 2>"$work/$name.err" &
    run_pid=$!
    track "$run_pid"
}

# Closes the main window through the window manager and waits (10 s at
# most) for the program to end; sets $run_status (124 when it hung).
close_and_wait() { # name
    close_window_and_wait "$run_pid" 10
    echo "$1: exit status $run_status"
}

keys_of() { # settings file: the placement keys as "x=.. y=.. w=.. h=.." in the file's order
    awk '/^\[/ {group=$0} group=="[MainFrame]" && /^[xywh]=/ {printf "%s%s", sep, $0; sep=" "} END {print ""}' "$1"
}
has_four_keys() { # settings file
    [[ "$(keys_of "$1")" =~ ^x=-?[0-9]+\ y=-?[0-9]+\ w=[0-9]+\ h=[0-9]+$ ]]
}

# --- the library's command line: no window, nothing written, non-zero status
# (--help and --version answer before the library starts: app.command_line_without_display)
refused() { # name expected-stderr-text args...
    local name=$1 expected=$2 config="$work/$1-config"
    shift 2
    timeout 20 env XDG_CONFIG_HOME="$config" "$program" "$@" >"$work/$name.out" 2>"$work/$name.err"
    local status=$?
    check "$name: ends by itself with a non-zero status (was $status)" test $status -ne 0 -a $status -ne 124
    check "$name: says '$expected' on stderr" grep -qF -- "$expected" "$work/$name.err"
    check "$name: shows the usage with both switches" \
        grep -qE -- '-h, --help[[:space:]]+show this help message' "$work/$name.err"
    check "$name: ... and the verbose switch" grep -qE -- '--verbose[[:space:]]+generate verbose log messages' "$work/$name.err"
    check "$name: no main window was made (nothing written to the settings)" [ ! -e "$config/PlimDiscoverer.conf" ]
}
refused unknown_option "Unknown long option 'bogus'" --bogus
refused stray_parameter "Unexpected parameter 'foo'" foo

# --- a normal run with simulated devices, into a config folder that does not exist yet
cat >"$work/devices" <<'DEVICES'
02:00:5E:20:00:01  198.18.0.31   255.255.255.0  198.18.0.1   198.18.0.31   boiler-1
02:00:5E:20:00:02  198.18.0.32   255.255.255.0  198.18.0.1   198.18.0.99   -
DEVICES
start_devsim "$PLIM_LAB_LAN1" sim --devices "$work/devices" --seconds 60 || exit 1

fresh="$work/fresh/home/.config"
start_program "$fresh" normal
check "normal: the main window opens" wait_until 15 window_open
check "normal: its start-up query reaches the devices and is answered" \
    wait_until 10 grep -q "query .* 2 replies broadcast" "$work/sim.out"
check "normal: nothing is written while it runs" [ ! -e "$fresh/PlimDiscoverer.conf" ]
close_and_wait normal
check "normal: closing the window ends it with status 0" [ "$run_status" = 0 ]
check "normal: the missing config folder was made and holds the four keys in order" \
    has_four_keys "$fresh/PlimDiscoverer.conf"
check "normal: the window is gone" window_gone

start_program "$fresh" verbose --verbose
check "verbose: the main window opens" wait_until 15 window_open
close_and_wait verbose
check "verbose: status 0" [ "$run_status" = 0 ]

stop_process "$devsim_pid"

# --- no device answering, and port 10999 already taken in this namespace
config="$work/quiet"
mkdir -p "$config"
start_program "$config" quiet
check "no device: the main window opens" wait_until 15 window_open
close_and_wait no_device
check "no device: closing ends it with status 0" [ "$run_status" = 0 ]
check "no device: the four keys are written" has_four_keys "$config/PlimDiscoverer.conf"

hold_discovery_port 60 || { echo "cannot hold port 10999" >&2; exit 1; }
start_program "$config" port_taken
check "port taken: the main window still opens" wait_until 15 window_open
close_and_wait port_taken
check "port taken: closing ends it with status 0" [ "$run_status" = 0 ]
stop_process "$holder_pid"

# --- settings that are damaged or cannot be written: no crash, no dialog
config="$work/damaged"
mkdir -p "$config"
printf '[MainFrame\nx=left\n\001\002garbage\ny=\n[MainFrame]\nw=oops\n' >"$config/PlimDiscoverer.conf"
start_program "$config" damaged
check "damaged settings: the main window opens" wait_until 15 window_open
close_and_wait damaged
check "damaged settings: closing ends it with status 0" [ "$run_status" = 0 ]

config="$work/unwritable"
mkdir -p "$config/PlimDiscoverer.conf"  # a folder where the file should be
start_program "$config" unwritable
check "unwritable settings: the main window opens" wait_until 15 window_open
close_and_wait unwritable
check "unwritable settings: closing ends it with status 0, no dialog in the way" [ "$run_status" = 0 ]
check "unwritable settings: nothing is left open" window_gone
check "unwritable settings: the failed write is reported on stderr in one line" \
    [ "$(grep -c 'could not save the window placement' "$work/unwritable.err")" = 1 ]
check "unwritable settings: ... naming the file" \
    grep -qF "plim-discoverer: could not save the window placement to $config/PlimDiscoverer.conf" "$work/unwritable.err"
check "normal: a run that saves reports nothing of the kind" \
    bash -c "! grep -q 'could not save' '$work/normal.err' '$work/quiet.err' '$work/damaged.err'"

finish
