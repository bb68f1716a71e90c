#!/bin/bash
# plim-discover against the device simulator, inside the lab:
#   list --json lists exactly the simulated devices, with one query when
#   nothing is lost, and asks again when a burst was lost while it was held
#   (--once does not, and exits 5),
#   set --wait follows a device that applies the set after a restart,
#   set changes a device and reports it (and says so when it cannot be
#   confirmed or the device is not there),
#   --host goes out in Latin-1, one byte a character (15 characters, not
#   bytes), and a character beyond Latin-1 is refused,
#   bad arguments get their message and status 2 and send nothing,
#   a taken port 10999 gets its message and status 3, and so does a query
#   that no interface could send.
# Usage (through plim_lab_test --lans 2): discover_lab_test.sh PLIM_DISCOVER PLIM_DEVSIM
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

discover=$1
devsim=$2

require_lab PLIM_LAB_LAN1 PLIM_LAB_LAN2
make_work_dir

cat >"$work/devices" <<'EOF'
# MAC              IP            MASK           GATE         CONFIG_IP     HOST
02:00:5E:10:00:01  198.18.0.21   255.255.255.0  198.18.0.1   198.18.0.21   press-line-1
02:00:5E:10:00:02  198.18.0.22   255.255.255.0  198.18.0.1   198.18.0.22   -
02:00:5E:10:00:03  198.18.0.23   255.255.255.0  198.18.0.1   198.18.0.23   sixteen-chars-ab
02:00:5E:10:00:04  198.18.0.24   255.255.0.0    198.18.0.254 198.18.0.40   plc,"quoted"
EOF

start_devsim "$PLIM_LAB_LAN1" sim --devices "$work/devices" --seconds 300 --json || exit 1
sim_pid=$devsim_pid

run() { # name args...: runs plim-discover, keeps its output and status
    local name=$1
    shift
    timeout 60 "$discover" "$@" >"$work/$name.out" 2>"$work/$name.err"
    echo $? >"$work/$name.status"
}
status_of() { cat "$work/$1.status"; }
datagrams_heard() { grep -c '"from"' "$work/sim.out"; }

# The devices that list --json shows, as sorted "mac ip mask gate config_ip host" lines.
json_devices() { # file
    python3 -c '
import json, sys
for d in sorted(json.load(open(sys.argv[1])), key=lambda d: d["mac"]):
    print(d["mac"], d["ip"], d["mask"], d["gate"], d["config_ip"], d["host"] or "-")
' "$1"
}
file_devices() { grep -v '^#' "$work/devices" | awk '{print $1, $2, $3, $4, $5, $6}' | sort; }

# --- list --json lists exactly the simulated devices
run list_json list --json
check "list --json exits 0" [ "$(status_of list_json)" = 0 ]
json_devices "$work/list_json.out" >"$work/listed"
file_devices >"$work/expected"
check "list --json lists exactly the simulated devices" diff -u "$work/expected" "$work/listed"

run list_csv list --csv --timeout 1
check "list --csv quotes the host name with a comma" grep -qx '02:00:5E:10:00:04,198.18.0.24,255.255.0.0,198.18.0.254,198.18.0.40,"plc,""quoted"""' "$work/list_csv.out"
check "list --csv has one line per device and a header" [ "$(wc -l <"$work/list_csv.out")" = 5 ]

run list_table list --timeout 1
check "the table shows the 16-character host name whole" grep -q '^02:00:5E:10:00:03 .* sixteen-chars-ab$' "$work/list_table.out"
check "the table shows the configured IP that differs from the IP" grep -q '^02:00:5E:10:00:04  198.18.0.24 .* 198.18.0.40 ' "$work/list_table.out"

# --- set changes a device and reports it
run set_ok set 02:00:5e:10:00:01 --ip 198.18.0.51 --mask 255.255.254.0 --gate 198.18.0.2 --host press-line-9
check "set exits 0 when the device shows the new values" [ "$(status_of set_ok)" = 0 ]
check "set reports the confirmation" grep -qx 'Confirmed: 02:00:5E:10:00:01 now shows the new values.' "$work/set_ok.out"
check "the simulator received one set telegram for that MAC" \
    [ "$(grep '"event":"set"' "$work/sim.out" | grep -c '02:00:5E:10:00:01')" = 1 ]
run list_after list --json
json_devices "$work/list_after.out" | grep '^02:00:5E:10:00:01 ' >"$work/changed"
check "list shows the new values, the used IP unchanged" \
    [ "$(cat "$work/changed")" = "02:00:5E:10:00:01 198.18.0.21 255.255.254.0 198.18.0.2 198.18.0.51 press-line-9" ]

# Only the host name: the other values go out as the device reported them.
run set_host set 02:00:5E:10:00:04 --host ''
check "set of an empty host name exits 0" [ "$(status_of set_host)" = 0 ]
run list_after_host list --json
json_devices "$work/list_after_host.out" | grep '^02:00:5E:10:00:04 ' >"$work/changed"
check "values not given stay as the device reported them" \
    [ "$(cat "$work/changed")" = "02:00:5E:10:00:04 198.18.0.24 255.255.0.0 198.18.0.254 198.18.0.40 -" ]

# A 16-character name sent unchanged is cut to 15, and the command says so.
run set_long set 02:00:5E:10:00:03 --ip 198.18.0.33
check "set on the 16-character name exits 0" [ "$(status_of set_long)" = 0 ]
check "set notes that the 16-character name is cut" grep -q 'fills all 16 bytes' "$work/set_long.err"
run list_after_long list --json
check "the name is cut to 15 characters" grep -q '"host": "sixteen-chars-a"' "$work/list_after_long.out"

# --- --host in Latin-1: the bytes the device receives, and what list shows
# The host field (16 bytes) of the simulator's last type-2 datagram for MAC.
sent_host_field() { # mac
    grep '"type":2,' "$work/sim.out" | grep "\"mac\":\"$1\"" | tail -1 |
        python3 -c 'import json, sys; print(json.loads(sys.stdin.read())["hex"][10:42])'
}
host_case() { # name typed-host expected-16-byte-field-hex
    run "host_$1" set 02:00:5E:10:00:02 --host "$2"
    check "--host $1: set exits 0" [ "$(status_of "host_$1")" = 0 ]
    check "--host $1: the device received exactly the Latin-1 bytes" [ "$(sent_host_field 02:00:5E:10:00:02)" = "$3" ]
    run "host_$1_list" list --json
    check "--host $1: list shows the name as typed" \
        python3 -c 'import json, sys; d = {x["mac"]: x for x in json.load(open(sys.argv[1]))}; sys.exit(d["02:00:5E:10:00:02"]["host"] != sys.argv[2])' \
        "$work/host_$1_list.out" "$2"
}
host_case umlaut 'Müller' 4dfc6c6c657200000000000000000000
host_case fifteen_two_byte_characters 'äääääääääääääää' e4e4e4e4e4e4e4e4e4e4e4e4e4e4e400
host_case latin1_edges ' ÿÀ' a0ffc000000000000000000000000000

run set_missing set 02:00:5E:10:00:99 --ip 198.18.0.60 --timeout 0.5
check "set of an unknown MAC exits 4" [ "$(status_of set_missing)" = 4 ]
check "set of an unknown MAC says so" \
    grep -qx 'plim-discover: no device with MAC 02:00:5E:10:00:99 answered within 0.5 s' "$work/set_missing.err"

# A device that answers the first query and then goes quiet (a second
# simulator that stops after one query): the set is reported unconfirmed.
echo "02:00:5E:10:00:07 198.18.0.27 255.255.255.0 198.18.0.1 198.18.0.27 goes-quiet" >"$work/quiet"
if start_devsim "$PLIM_LAB_LAN2" quiet --devices "$work/quiet" --queries 1 --seconds 30; then
    run set_quiet set 02:00:5E:10:00:07 --host renamed --timeout 1
    check "set to a device that does not answer again exits 1" [ "$(status_of set_quiet)" = 1 ]
    check "set to a device that does not answer again says so" \
        grep -qx 'plim-discover: not confirmed: 02:00:5E:10:00:07 did not answer again within 1 s after the set telegram' \
        "$work/set_quiet.err"
else
    check "the second simulator came up" false
fi
wait "$devsim_pid" 2>/dev/null

# --- bad arguments: documented message, status 2, nothing sent
heard_before=$(datagrams_heard)
bad_case() { # expected message, then arguments
    local message=$1
    shift
    run bad "$@"
    check "'$*' exits 2" [ "$(status_of bad)" = 2 ]
    check "'$*' says: $message" grep -qxF "plim-discover: $message" "$work/bad.err"
    check "'$*' points to --help" grep -qxF "Try 'plim-discover --help'." "$work/bad.err"
}
bad_case "--ip: '198.18.0.300' is not valid; expected four numbers 0-255 joined by dots, without blanks or leading zeros, e.g. 192.168.1.20" \
    set 02:00:5E:10:00:02 --ip 198.18.0.300
bad_case "--gate: '198.18.0' is not valid; expected four numbers 0-255 joined by dots, without blanks or leading zeros, e.g. 192.168.1.1, or nothing for no gateway" \
    set 02:00:5E:10:00:02 --gate 198.18.0
bad_case "--mask: '255.255.0.255' is not valid; expected a net mask whose one bits all come before its zero bits, e.g. 255.255.255.0 or 255.255.252.0" \
    set 02:00:5E:10:00:02 --mask 255.255.0.255
bad_case "'02:00:5E:10:02' is not a MAC address (six pairs of hex digits joined by colons, e.g. 02:00:5E:00:00:01)" \
    set 02:00:5E:10:02 --ip 198.18.0.52
bad_case "--host: 'sixteen-chars-xy' is not valid; expected at most 15 characters, not 16" \
    set 02:00:5E:10:00:02 --host sixteen-chars-xy
bad_case "--host: 'Łódź' is not valid; expected Latin-1 characters only (up to U+00FF); \"Ł\" (U+0141) is not one" \
    set 02:00:5E:10:00:02 --host 'Łódź'
bad_case "nothing to set: give --ip, --mask, --gate or --host" set 02:00:5E:10:00:02
bad_case "unknown command 'scan': use list, set or apply" scan
bad_case "--json and --csv exclude each other" list --json --csv
bad_case "--timeout needs a number of seconds from 0.1 to 600, not 'soon'" list --timeout soon
# The simulator prints every datagram it hears; a query would show up too.
# One more valid query afterwards proves that the log is being written.
run list_probe list --timeout 0.5
check "refused commands sent nothing (only the probe's query arrived)" \
    [ "$(datagrams_heard)" = $((heard_before + 1)) ]

run help --help
check "--help exits 0 and names the port" grep -q 'UDP port 10999' "$work/help.out"

# --- in German: messages and the table's headings; JSON, CSV and what is sent as they are
run_german() { # name args...
    local name=$1
    shift
    timeout 60 env LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 "$discover" "$@" >"$work/$name.out" 2>"$work/$name.err"
    echo $? >"$work/$name.status"
}
run_german de_table list --timeout 1
check "German: the table's headings" grep -qE '^MAC +IP +Maske +Gateway +Eingest\. IP +Host$' "$work/de_table.out"
run list_en list --json
run_german de_json list --json
check "German: list --json is the same as in English" \
    diff -u <(json_devices "$work/list_en.out") <(json_devices "$work/de_json.out")
run_german de_bad set 02:00:5E:10:02 --ip 198.18.0.52
check "German: a bad MAC exits 2" [ "$(status_of de_bad)" = 2 ]
check "German: ... and says so in German" \
    grep -qxF "plim-discover: '02:00:5E:10:02' ist keine MAC-Adresse (sechs Paare von Hex-Ziffern, durch Doppelpunkte verbunden, z. B. 02:00:5E:00:00:01)" \
    "$work/de_bad.err"
run_german de_help --help
check "German: --help" grep -q '^Aufruf: plim-discover list' "$work/de_help.out"

# --- list completes itself: a burst lost while plim-discover is held is asked for again
queries_heard() { grep -c '"type":0,' "$work/$1.out"; }
before=$(queries_heard sim)
run list_counted list --json --timeout 1
check "list: the devices heard exactly one query of a search without a loss" [ "$(queries_heard sim)" = $((before + 1)) ]

# The four devices answer at once, the many below a second late: alone.
stop_process "$sim_pid"
# More devices than plim-discover's receive buffer holds (it asks for 8 MiB,
# capped by net.core.rmem_max and doubled; a reply takes at least 256 bytes
# of it), answering a second after each query at 100 Mbit/s; plim-discover
# is stopped (as a loaded machine holds a program) from its query until the
# burst is over, so that the answers overflow its buffer.
rmem_max=$(cat /proc/sys/net/core/rmem_max)
buffer=$((2 * (rmem_max < 8388608 ? rmem_max : 8388608)))
many=$((buffer / 256 + 3000))
all=$many
held_list() { # name args...: plim-discover list held during its first burst
    local name=$1
    shift
    local heard
    heard=$(queries_heard many)
    # Not under timeout(1), whose child the signals would miss: the search
    # ends by itself within its 10 s.
    "$discover" list --json "$@" >"$work/$name.out" 2>"$work/$name.err" &
    local pid=$!
    for _ in $(seq 500); do
        [ "$(queries_heard many)" -gt "$heard" ] && break
        sleep 0.01
    done
    kill -STOP "$pid"
    sleep 2
    kill -CONT "$pid"
    wait "$pid"
    echo $? >"$work/$name.status"
}
listed() { python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' "$work/$1.out"; }
if head -n 2 "$discover" | grep -aq "plim-discover.exe under Wine"; then
    # The Windows program under Wine (tests/windows/CMakeLists.txt):
    # stopping the script that starts it does not hold the program, and
    # Windows counts no drops of its own (README, "Windows"), so a loss it
    # cannot see is not asked for again.
    echo "skipped: the held list under Wine"
elif start_devsim "$PLIM_LAB_LAN2" many --count "$many" --rate-mbit 100 --reply-delay-ms 1000 --seconds 60 --json; then
    many_pid=$devsim_pid
    held_list held_once --once
    check "list --once held: answers were lost, status 5" [ "$(status_of held_once)" = 5 ]
    check "list --once held: fewer than all devices listed" [ "$(listed held_once)" -lt "$all" ]
    check "list --once held: says how many replies were lost" grep -q 'replies were dropped' "$work/held_once.err"
    before=$(queries_heard many)
    held_list held
    check "list held: it asked again until all came, status 0" [ "$(status_of held)" = 0 ]
    check "list held: every device listed" [ "$(listed held)" = "$all" ]
    asked=$(($(queries_heard many) - before))
    check "list held: more than one query, at most 5 ($asked)" [ "$asked" -ge 2 -a "$asked" -le 5 ]
    stop_process "$many_pid"
else
    check "the simulator of $many devices came up" false
fi

# --- set --wait follows a device that applies the set only after a restart
echo "02:00:5E:10:00:08 198.18.0.28 255.255.255.0 198.18.0.1 198.18.0.28 restarts" >"$work/restarting"
if start_devsim "$PLIM_LAB_LAN2" restarting --devices "$work/restarting" --restart-on-set 4 --restart-after-ms 300 \
    --seconds 40 --json; then
    restarting_pid=$devsim_pid
    run set_no_wait set 02:00:5E:10:00:08 --host renamed --timeout 1
    check "set without --wait to a restarting device: not confirmed, status 1" [ "$(status_of set_no_wait)" = 1 ]
    check "... it still shows the old name" grep -q 'still shows host "restarts"' "$work/set_no_wait.err"
    sleep 5  # the restart is over
    run set_wait set 02:00:5E:10:00:08 --host after-restart --wait 30
    check "set --wait: confirmed once the device is back, status 0" [ "$(status_of set_wait)" = 0 ]
    check "set --wait: says after how long" \
        grep -qE '^Confirmed after [4-9] s: 02:00:5E:10:00:08 now answers with the new values\.$' "$work/set_wait.out"
    check "the device restarted with the new values" grep -q '"event":"restarted"' "$work/restarting.out"
    stop_process "$restarting_pid"
else
    check "the restarting simulator came up" false
fi

# --- port 10999 taken by another program
if hold_discovery_port 30; then
    run port_taken list --timeout 0.5
    check "a taken port exits 3" [ "$(status_of port_taken)" = 3 ]
    check "a taken port says so" grep -q 'UDP port 10999 is in use by another program' "$work/port_taken.err"
else
    check "the port holder came up" false
fi
stop_process "$holder_pid"

# --- no interface up: the query cannot be sent (last: the lab stays so)
for interface in $(ip -o link show | awk -F': ' '$2 != "lo" {sub(/@.*/, "", $2); print $2}'); do
    ip link set dev "$interface" down
done
run no_card_list list --timeout 0.5
check "list with no interface up exits 3" [ "$(status_of no_card_list)" = 3 ]
check "list with no interface up says the query could not be sent" \
    grep -q '^plim-discover: could not send the query' "$work/no_card_list.err"
run no_card_set set 02:00:5E:10:00:01 --host nowhere --timeout 0.5
check "set with no interface up exits 3" [ "$(status_of no_card_set)" = 3 ]
check "set with no interface up says the query could not be sent" \
    grep -q '^plim-discover: could not send the query' "$work/no_card_set.err"

finish
