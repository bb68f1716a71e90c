# Shared pieces of the shell tests that run inside the network lab (and, for
# the window ones, under scripts/with-x --wm). Sourced, not run:
#   . "$(dirname "$0")/../support/lab-test.sh"
# The variables it reads or sets are named at each function; the sourcing
# script sets the ones read ($devsim, $title) and uses the ones set.
# shellcheck shell=bash disable=SC2154,SC2034

# Refuses to go on (status 3) unless this runs in a lab namespace, never in
# the host's own, whose every IPv4 address outside loopback lies in
# 198.18.0.0/15, and the lab exports every variable named (e.g.
# PLIM_LAB_LAN1): datagrams stay inside the lab.
require_lab() { # [variable...]
    local variable missing="" address
    for variable in PLIM_LAB "$@"; do
        [ -n "${!variable:-}" ] || missing=yes
    done
    if [ -n "$missing" ] || [ "$(stat -L -c %i /proc/self/ns/net)" = "${PLIM_LAB_HOST_NETNS:-}" ]; then
        echo "refusing to run outside the network lab: run through scripts/lab" >&2
        exit 3
    fi
    for address in $(ip -4 -o addr show | awk '{print $4}'); do
        case "$address" in
            127.*|198.18.*|198.19.*) ;;
            *) echo "refusing to run outside the network lab: address $address" >&2; exit 3 ;;
        esac
    done
}

# Refuses to go on (status 3) without an X display and a window manager that
# wmctrl can talk to.
require_window_manager() {
    if [ -z "${DISPLAY:-}" ] || ! command -v wmctrl >/dev/null; then
        echo "needs scripts/with-x --wm" >&2
        exit 3
    fi
}

# A temporary folder $work, and the processes recorded with `track` in
# $pids: at exit the processes are stopped and the folder removed.
make_work_dir() {
    work=$(mktemp -d)
    pids=()
    trap stop_tracked_and_clean_up EXIT
}
track() { pids+=("$1"); } # pid
stop_tracked_and_clean_up() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
stop_process() { # pid
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

# Counts in $passed and $failed; `finish` reports them and is the script's
# status when it comes last.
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
finish() {
    echo "$passed passed, $failed failed"
    [ $failed -eq 0 ]
}

# Runs COMMAND every 0.1 s until it succeeds, for up to SECONDS (whole).
wait_until() { # seconds command...
    local tries=$(($1 * 10))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || return 1
        sleep 0.1
    done
}
# A line matching PATTERN in FILE within SECONDS (default 10); FILE may not
# exist yet.
has_line() { grep -q -- "$2" "$1" 2>/dev/null; } # file pattern
wait_for_line() { # file pattern [seconds]
    wait_until "${3:-10}" has_line "$1" "$2"
}
process_gone() { ! kill -0 "$1" 2>/dev/null; } # pid

# Starts plim-devsim ($devsim) in the lab namespace NETNS with ARGS, its
# stdout in $work/NAME.out and stderr in $work/NAME.err, and waits for its
# ready line. Sets $devsim_pid (tracked); on failure shows its stderr and
# returns 1.
start_devsim() { # netns name args...
    local netns=$1 name=$2
    shift 2
    ip netns exec "$netns" "$devsim" "$@" >"$work/$name.out" 2>"$work/$name.err" &
    devsim_pid=$!
    track "$devsim_pid"
    if ! wait_for_line "$work/$name.err" ready; then
        echo "the simulator $name did not come up:" >&2
        cat "$work/$name.err" >&2
        return 1
    fi
}

# Takes UDP port 10999 in this namespace for SECONDS, as another program
# would. Sets $holder_pid (tracked); returns 1 when the port can't be taken.
hold_discovery_port() { # seconds
    python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", 10999))
print("bound", flush=True)
time.sleep(float(sys.argv[1]))
' "$1" >"$work/holder.out" 2>&1 &
    holder_pid=$!
    track "$holder_pid"
    wait_for_line "$work/holder.out" bound
}

# A window titled $title (no regex characters in it) in the window manager's list.
window_open() { wmctrl -l | grep -q -- " $title\$"; }
window_gone() { ! window_open; }

# Asks the window manager to close the window titled $title, as its close
# box does, and waits up to SECONDS for process PID to end. Sets
# $run_status: the exit status, or 124 when it did not end (it is then killed).
close_window_and_wait() { # pid seconds
    wmctrl -F -c "$title"
    if wait_until "$2" process_gone "$1"; then
        wait "$1"
        run_status=$?
    else
        kill -KILL "$1" 2>/dev/null
        wait "$1" 2>/dev/null
        run_status=124
    fi
}

# The sanitizers' options with their suppression files copied into $work,
# for a test program run as an ordinary user: the clone may lie in a folder
# only root can read (under /root, or made by mktemp -d). $work must be
# readable by that user.
readable_sanitizer_options() {
    local variable option parts options
    for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
        [ -n "${!variable:-}" ] || continue
        options=()
        IFS=: read -r -a parts <<<"${!variable}"
        for option in "${parts[@]}"; do
            if [ "${option%%=*}" = suppressions ]; then
                cp "${option#suppressions=}" "$work/$variable.supp" || return 1
                chmod 644 "$work/$variable.supp"
                option=suppressions=$work/$variable.supp
            fi
            options+=("$option")
        done
        export "$variable=$(IFS=:; echo "${options[*]}")"
    done
}
