#!/bin/bash
# The receiver's platform layer under Wine, in the lab, through
# receiver_probe.exe:
#   the drop count: a socket held unread with a small buffer, flooded by the
#   simulator's answers to a query: the system's UDP statistics the program
#   reads grow by what the buffer dropped (Wine reads Linux's counters of
#   the namespace: InErrors, which counts RcvbufErrors), and what was read
#   plus that growth is every datagram that came;
#   the granted receive buffer, and the drop count's scope, in the start
#   report;
#   cards that come and go: the switch's end of the program's link set down
#   (no carrier), up again, an address added: each is told, with the card's
#   carrier and addresses as they now are. Wine calls back none of Windows'
#   change notices (NotifyIpInterfaceChange, NotifyUnicastIpAddressChange
#   return success and never call; NotifyAddrChange never signals), so under
#   Wine what tells them is the receiver's own look at the cards each second.
# Everything runs in one Wine session.
# Usage (through ctest, inside scripts/lab and scripts/wine run):
#   receiver_lab_test.sh RECEIVER_PROBE.exe PLIM_DEVSIM
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

probe=$1
devsim=$2
require_lab PLIM_LAB_LAN1 PLIM_LAB_PC PLIM_LAB_PC_ADDR
make_work_dir
# The lab names its namespaces alike: the switch holds the far end (pc0) of
# the program's card.
switch=${PLIM_LAB_PC%pc}sw
card=eth0
restore_and_clean_up() {
    ip -n "$switch" link set pc0 up 2>/dev/null
    ip addr del 198.18.7.1/24 dev "$card" 2>/dev/null
    exec 3>&- 2>/dev/null
    stop_tracked_and_clean_up
}
trap restore_and_clean_up EXIT

replies=2000
start_devsim "$PLIM_LAB_LAN1" sim --count "$replies" --seconds 100 --json || exit 1

mkfifo "$work/in"
wine "$probe" <"$work/in" >"$work/out" 2>"$work/err" &
track $!
exec 3>"$work/in"
say() { echo "$1" >&3; } # command
# The last line of the probe's output that starts with WORD.
last() { grep "^$1" "$work/out" | tail -n 1 | tr -d '\r'; } # word
field() { tr ' ' '\n' <<<"$2" | sed -n "s/^$1=//p" | head -n 1; } # key line
count_of() { grep -c "^$1" "$work/out" 2>/dev/null; } # word
notices_at_least() { [ "$(count_of cards-changed)" -ge "$1" ]; } # count
# The namespace's UDP counter NAME (/proc/net/snmp, "Udp:" lines).
udp_counter() { # name
    awk -v name="$1" '$1 == "Udp:" && !seen { for (i = 2; i <= NF; ++i) column[$i] = i; seen = 1; next }
                      $1 == "Udp:" && seen { print $column[name] }' /proc/net/snmp
}

# --- the drop count
say "hold 4096"
check "a socket held" wait_for_line "$work/out" '^held' 20
held=$(last held)
check "its drops counted for the whole system" [ "$(field scope "$held")" = system ]
before=$(field counter "$held")
in_errors_before=$(udp_counter InErrors)
rcvbuf_errors_before=$(udp_counter RcvbufErrors)
check "the statistics read as the namespace's InErrors" [ "$before" = "$in_errors_before" ]
say query
check "the query went out" wait_for_line "$work/out" '^query sent=1'
check "the simulator answered" wait_for_line "$work/sim.out" '"event":"replied"'
# The burst is a few milliseconds long; what the buffer took stays there.
sleep 1
say counter
wait_for_line "$work/out" '^counter' 10
after=$(field counter "$(last counter)")
say drain
check "the held socket drained" wait_for_line "$work/out" '^drained' 10
read_count=$(field read "$(last drained)")
dropped=$((after - before))
in_errors=$(($(udp_counter InErrors) - in_errors_before))
rcvbuf_errors=$(($(udp_counter RcvbufErrors) - rcvbuf_errors_before))
echo "read $read_count, the program's count grew by $dropped; InErrors by $in_errors, RcvbufErrors by $rcvbuf_errors"
check "the full buffer dropped replies (the premise)" [ "$rcvbuf_errors" -gt 0 ]
check "the count grew by what the full buffer dropped" [ "$dropped" -eq "$rcvbuf_errors" ]
check "it is InErrors" [ "$dropped" -eq "$in_errors" ]
check "what was read and what was counted are every reply" [ $((read_count + dropped)) -ge "$replies" ]
say release
check "released" wait_for_line "$work/out" '^released'

# --- the start report, and cards that come and go
say watch
check "the receiver started" wait_for_line "$work/out" '^started listening=1'
started=$(last started)
echo "$started"
check "the start report names the granted buffer" [ "$(field buffer "$started")" -gt 0 ]
check "the start report's drops are counted" [ "$(field counted "$started")" = 1 ]
check "for the whole system" [ "$(field scope "$started")" = system ]

# The card's line in the last listing after the Nth notice.
card_after() { # notice
    awk -v n="$1" -v card="$card" '/^cards-changed/ { seen += 1; listing = (seen == n); next }
                                   /^end/ { listing = 0 } listing && $2 == card' "$work/out" | tr -d '\r'
}
notices=0
step() { # description, then the ip command; waits for the next notice
    local what=$1 started_ms told_ms
    shift
    started_ms=$(date +%s%3N)
    "$@"
    notices=$((notices + 1))
    if wait_until 5 notices_at_least $notices; then
        told_ms=$(date +%s%3N)
        echo "$what: told within $((told_ms - started_ms)) ms"
        passed=$((passed + 1))
    else
        echo "FAILED: $what: not told within 5 s"
        failed=$((failed + 1))
    fi
}
step "the cable pulled" ip -n "$switch" link set pc0 down
check "without carrier, the card still up" grep -q 'up=1 running=0' <<<"$(card_after 1)"
step "the cable plugged in" ip -n "$switch" link set pc0 up
check "with carrier again" grep -q 'up=1 running=1' <<<"$(card_after 2)"
step "an address added" ip addr add 198.18.7.1/24 dev "$card"
check "the new address listed" grep -q 'address=198.18.7.1$' <<<"$(card_after 3)"
sleep 2
check "one notice for each change" [ "$(count_of cards-changed)" -eq 3 ]

say quit
exec 3>&-
finish
