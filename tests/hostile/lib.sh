# Shared shell helpers of the hostile-input and long-run tests (bash).
# Sourced by the test scripts, which run inside scripts/lab and scripts/with-x.

TITLE="Plim/OS Discoverer"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Refuses to go on outside a lab namespace: the program under test
# broadcasts on start, so it must never run on the machine's own network.
require_lab() {
    [ -n "${PLIM_LAB:-}" ] || { echo "refusing to run outside the network lab: PLIM_LAB is not set" >&2; exit 3; }
    local own
    own=$(stat -L -c %i /proc/self/ns/net) || exit 3
    if [ "$own" = "${PLIM_LAB_HOST_NETNS:-}" ]; then
        echo "refusing to run outside the network lab: still in the starting namespace" >&2
        exit 3
    fi
    local address
    for address in $(ip -4 -o addr show | awk '{print $4}'); do
        case "$address" in
            127.*|198.18.*|198.19.*) ;;
            *) echo "refusing to run outside the network lab: address $address" >&2; exit 3 ;;
        esac
    done
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# True while the process exists and is not a zombie.
alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

# wait_gone PID MS: true when the process ends within MS milliseconds.
wait_gone() {
    local deadline=$(( $(now_ms) + $2 ))
    while alive "$1"; do
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.005
    done
}

# window_of PID TITLE MS: prints the id of PID's visible top-level window
# titled TITLE once it is mapped; false after MS milliseconds.
window_of() {
    local deadline=$(( $(now_ms) + $3 )) id
    while [ "$(now_ms)" -lt "$deadline" ]; do
        alive "$1" || return 1
        id=$(wmctrl -l -p 2>/dev/null | awk -v pid="$1" -v title="$2" \
            '$3 == pid { t = $0; for (k = 0; k < 4; k++) sub(/^[^ ]+ +/, "", t); if (t == title) { print $1; exit } }')
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.01
    done
    return 1
}

# A normal close request, as the window manager's close box sends it.
request_close() { wmctrl -i -c "$1"; }

# stop_program PID: last resort for a program that did not close.
stop_program() {
    kill -TERM "$1" 2>/dev/null
    wait_gone "$1" 2000 || kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

# other_window_of PID TITLE MS: prints the id of a second top-level window of
# PID (one not titled TITLE) once it is mapped; false after MS milliseconds.
other_window_of() {
    local deadline=$(( $(now_ms) + $3 )) id
    while [ "$(now_ms)" -lt "$deadline" ]; do
        alive "$1" || return 1
        id=$(wmctrl -l -p 2>/dev/null | awk -v pid="$1" -v title="$2" \
            '$3 == pid { t = $0; for (k = 0; k < 4; k++) sub(/^[^ ]+ +/, "", t); if (t != title) { print $1; exit } }')
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.01
    done
    return 1
}

# start_in_lan LAN LOG COMMAND...: starts COMMAND in device namespace LAN.
start_in_lan() {
    local lan=$1 log=$2
    shift 2
    ip netns exec "$lan" "$@" >"$log" 2>&1 &
}
