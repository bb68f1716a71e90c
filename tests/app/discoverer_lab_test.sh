#!/bin/bash
# plim-discoverer end to end, in the lab under Xvfb with openbox:
#   the library's command line (help, unknown option, stray parameter) ends
#   the program before any window and writes nothing;
#   a normal run answers the simulator's devices with its start-up query,
#   writes nothing while it runs and the four placement keys when the window
#   is closed through the window manager, then exits 0 promptly;
#   the same with no device answering, with port 10999 already taken, with a
#   damaged settings file and with one that cannot be written.
# Usage (through plim_lab_test ... WM): discoverer_lab_test.sh PLIM_DISCOVERER PLIM_DEVSIM
set -u

program=$1
devsim=$2
title="Plim/OS Discoverer"

if [ -z "${PLIM_LAB:-}" ] || [ -z "${PLIM_LAB_LAN1:-}" ] ||
    [ "$(stat -L -c %i /proc/self/ns/net)" = "${PLIM_LAB_HOST_NETNS:-}" ]; then
    echo "refusing to run outside the network lab: run through scripts/lab" >&2
    exit 3
fi
[ -n "${DISPLAY:-}" ] && command -v wmctrl >/dev/null || { echo "needs scripts/with-x --wm" >&2; exit 3; }

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok: $what"
    else
        failed=$((failed + 1))
        echo "FAILED: $what"
    fi
}

# Polls COMMAND every 0.1 s for up to SECONDS.
wait_until() { # seconds command...
    local tries=$(($1 * 10))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || return 1
        sleep 0.1
    done
}
window_open() { wmctrl -l | grep -qF "$title"; }
window_gone() { ! window_open; }
process_gone() { ! kill -0 "$1" 2>/dev/null; }

# Starts the program with XDG_CONFIG_HOME=$1 and the remaining arguments;
# sets $run_pid.
start_program() { # config_home name args...
    local config=$1 name=$2
    shift 2
    XDG_CONFIG_HOME=$config "$program" "$@" >"$work/$name.out" 2>"$work/$name.err" &
    run_pid=$!
    pids+=("$run_pid")
}

# Closes the main window through the window manager and waits (10 s at
# most) for the program to end; sets $run_status (124 when it hung).
close_and_wait() { # name
    wmctrl -c "$title"
    if wait_until 10 process_gone "$run_pid"; then
        wait "$run_pid"
        run_status=$?
    else
        kill "$run_pid" 2>/dev/null
        wait "$run_pid" 2>/dev/null
        run_status=124
    fi
    echo "$1: exit status $run_status"
}

keys_of() { # settings file: the placement keys as "x=.. y=.. w=.. h=.." in the file's order
    awk '/^\[/ {group=$0} group=="[MainFrame]" && /^[xywh]=/ {printf "%s%s", sep, $0; sep=" "} END {print ""}' "$1"
}
has_four_keys() { # settings file
    [[ "$(keys_of "$1")" =~ ^x=-?[0-9]+\ y=-?[0-9]+\ w=[0-9]+\ h=[0-9]+$ ]]
}

# --- the library's command line: no window, nothing written, non-zero status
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
refused help "Usage:" --help
refused short_help "Usage:" -h
refused unknown_option "Unknown long option 'bogus'" --bogus
refused stray_parameter "Unexpected parameter 'foo'" foo

# --- a normal run with simulated devices, into a config folder that does not exist yet
cat >"$work/devices" <<'DEVICES'
02:00:5E:20:00:01  198.18.0.31   255.255.255.0  198.18.0.1   198.18.0.31   boiler-1
02:00:5E:20:00:02  198.18.0.32   255.255.255.0  198.18.0.1   198.18.0.99   -
DEVICES
ip netns exec "$PLIM_LAB_LAN1" "$devsim" --devices "$work/devices" --seconds 60 \
    >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
pids+=("$sim_pid")
wait_until 10 grep -q "ready" "$work/sim.err" || { echo "the simulator did not come up:" >&2; cat "$work/sim.err" >&2; exit 1; }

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

kill "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null

# --- no device answering, and port 10999 already taken in this namespace
config="$work/quiet"
mkdir -p "$config"
start_program "$config" quiet
check "no device: the main window opens" wait_until 15 window_open
close_and_wait no_device
check "no device: closing ends it with status 0" [ "$run_status" = 0 ]
check "no device: the four keys are written" has_four_keys "$config/PlimDiscoverer.conf"

python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", 10999))
print("bound", flush=True)
time.sleep(60)
' >"$work/holder.out" 2>&1 &
holder_pid=$!
pids+=("$holder_pid")
wait_until 10 grep -q bound "$work/holder.out" || { echo "cannot hold port 10999" >&2; exit 1; }
start_program "$config" port_taken
check "port taken: the main window still opens" wait_until 15 window_open
close_and_wait port_taken
check "port taken: closing ends it with status 0" [ "$run_status" = 0 ]
kill "$holder_pid" 2>/dev/null
wait "$holder_pid" 2>/dev/null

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

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
