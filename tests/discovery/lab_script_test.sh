#!/bin/bash
# The network lab itself: its layout, the exit status it passes on, and that
# it removes its namespaces and their processes on exit and on a signal.
#   lab_script_test.sh SOURCE_DIR
set -u
lab="$1/scripts/lab"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0
check() { # description, then a command that must succeed
    local what=$1; shift
    if "$@"; then passed=$((passed + 1)); else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}
gone() { # names...: none of them is a namespace any more
    local name
    for name in "$@"; do ip netns list | awk '{print $1}' | grep -qx "$name" && return 1; done
    return 0
}
wait_for_file() { # path: up to 20 s
    for _ in $(seq 1 400); do [ -s "$1" ] && return 0; sleep 0.05; done
    return 1
}

# Layout, environment, exit status and clean-up after a normal exit.
"$lab" --lans 3 -- sh -c '
    echo "$PLIM_LAB_PC $PLIM_LAB_LANS" > "$0/names"
    env | grep "^PLIM_LAB_.*ADDR" | cut -d= -f2 > "$0/addresses"
    ip -4 -o addr show dev eth0 | awk "{print \$4}" > "$0/pc-eth0"
    ip route show default > "$0/route"
    ip netns exec "$PLIM_LAB_LAN3" ip -4 -o addr show dev eth0 | awk "{print \$4}" > "$0/lan3-eth0"
    ip netns exec "$PLIM_LAB_LAN2" sleep 300 &
    echo $! > "$0/pid"
    exit 7' "$work"
check "the command's exit status is passed on" test $? -eq 7
read -r -a names < "$work/names"
check "a pc and three lan namespaces were made" test ${#names[@]} -eq 4
check "pc has 198.18.0.1/24" grep -qx 198.18.0.1/24 "$work/pc-eth0"
check "lan3 has 198.18.0.13/24" grep -qx 198.18.0.13/24 "$work/lan3-eth0"
check "pc routes by default via lan1" grep -q "default via 198.18.0.11" "$work/route"
check "every exported address lies in 198.18.0.0/15" \
    sh -c '! grep -vqE "^198\.1[89]\.[0-9]+\.[0-9]+$" "$0"' "$work/addresses"
check "the namespaces are gone after exit" gone "${names[@]}"
# Dead means gone or a zombie (the machine's init may be slow to reap orphans).
dead() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null); [ -z "$state" ] || [ "${state#Z}" != "$state" ]; }
check "a process left in a lan was killed" dead "$(cat "$work/pid")"

# Two segments without a default route.
"$lab" --two-segments --no-default-route -- sh -c '
    ip -4 -o addr show | awk "{print \$2, \$4}" > "$0/pc-addresses"
    ip route show default > "$0/route"' "$work"
check "two-segment pc has 198.18.1.1 on eth0" grep -qx "eth0 198.18.1.1/24" "$work/pc-addresses"
check "two-segment pc has 198.19.1.1 on eth1" grep -qx "eth1 198.19.1.1/24" "$work/pc-addresses"
check "no default route when asked" test ! -s "$work/route"

# A signal to the lab removes everything at once.
rm -f "$work/names"
"$lab" --lans 2 -- sh -c 'echo "$PLIM_LAB_PC $PLIM_LAB_LANS" > "$0/names"; exec sleep 300' "$work" &
lab_pid=$!
check "the lab came up" wait_for_file "$work/names"
kill -TERM "$lab_pid"
wait "$lab_pid"
check "a terminated lab exits with 143" test $? -eq 143
read -r -a names < "$work/names"
check "the namespaces are gone after SIGTERM" gone "${names[@]}"

# Usage errors.
"$lab" --lans 0 -- true 2>/dev/null
check "--lans 0 is refused" test $? -eq 2
"$lab" --two-segments --lans 1 -- true 2>/dev/null
check "--two-segments with one lan is refused" test $? -eq 2
"$lab" 2>/dev/null
check "no command is refused" test $? -eq 2

echo "lab: $passed passed, $failures failed"
[ $failures -eq 0 ]
