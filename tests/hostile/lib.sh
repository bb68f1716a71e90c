# Shared shell helpers of the hostile-input and long-run tests (bash).
# Sourced by the test scripts, which run inside scripts/lab and scripts/with-x.

TITLE="Plim/OS Discoverer"

fail() { echo "FAIL: $*" >&2; exit 1; }

# require_lab and the other lab helpers.
# shellcheck source=../support/lab-test.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/lab-test.sh"

# How long a close request or an awaited window may take before the test
# calls it a hang. A fault, not a speed limit: a healthy close takes tens of
# milliseconds, a few hundred under AddressSanitizer on a loaded two-core
# machine; how fast it is gets printed, and measured in `make soak`.
HANG_LIMIT_MS=${PLIM_HANG_LIMIT_MS:-10000}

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

# window_of PID TITLE MS [other]: prints the id of PID's visible top-level
# window titled TITLE (with "other": of one not titled TITLE) once it is
# mapped; false after MS milliseconds.
window_of() {
    local deadline=$(( $(now_ms) + $3 )) want=${4:-same} id
    while [ "$(now_ms)" -lt "$deadline" ]; do
        alive "$1" || return 1
        id=$(wmctrl -l -p 2>/dev/null | awk -v pid="$1" -v title="$2" -v want="$want" \
            '$3 == pid { t = $0; for (k = 0; k < 4; k++) sub(/^[^ ]+ +/, "", t); if ((t == title) == (want == "same")) { print $1; exit } }')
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

# start_in_lan LAN LOG COMMAND...: starts COMMAND in device namespace LAN.
start_in_lan() {
    local lan=$1 log=$2
    shift 2
    ip netns exec "$lan" "$@" >"$log" 2>&1 &
}
