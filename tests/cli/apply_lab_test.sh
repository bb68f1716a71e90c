#!/bin/bash
# plim-discover apply against the device simulator, inside the lab:
#   a plan of 1,000 devices, written as a German spreadsheet saves CSV
#   (byte-order mark, semicolons, CRLF), applied as an ordinary user with the
#   stock receive buffer: exactly one set telegram for each device, with the
#   plan's values, and every device confirmed (the report as JSON);
#   devices that apply their settings only after a 5-second restart are
#   confirmed too, followed until they are back;
#   --dry-run shows the changes and sends no set telegram;
#   a plan with a wrong line sends nothing at all (not even the search) and
#   names the line and the column; a plan that gives two devices one
#   address sends no set telegram; a device of the plan that did not answer
#   is not sent to and the status says so (4) while the others are
#   confirmed.
# How long it takes is measured by `make bench` (plim-bench-apply).
# Usage (through plim_lab_test --lans 2): apply_lab_test.sh PLIM_DISCOVER PLIM_DEVSIM
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

discover=$1
devsim=$2

require_lab PLIM_LAB_LAN1 PLIM_LAB_LAN2
make_work_dir
chmod 755 "$work"

# The ordinary user runs a copy: the build may lie where only root can read.
cp "$discover" "$work/plim-discover"
chmod 755 "$work/plim-discover"
readable_sanitizer_options || exit 1
as_user() {
    (cd "$work" && setpriv --reuid=65534 --regid=65534 --clear-groups "$@")
}
as_user true || { echo "needs root in the lab to run as the ordinary user nobody" >&2; exit 3; }

run() { # name args...: runs plim-discover as the ordinary user, keeps its output and status
    local name=$1
    shift
    timeout 200 setpriv --reuid=65534 --regid=65534 --clear-groups "$work/plim-discover" "$@" \
        >"$work/$name.out" 2>"$work/$name.err"
    echo $? >"$work/$name.status"
}
status_of() { cat "$work/$1.status"; }
# The simulator's datagrams of type 2 (set telegrams), one line each.
sets_heard() { grep '"event":"datagram"' "$work/$1.out" | grep -c '"type":2,'; }
datagrams_heard() { grep -c '"event":"datagram"' "$work/$1.out"; }
readable() { chmod 644 "$1"; }

# --- 1,000 devices: one set telegram each, every one confirmed
start_devsim "$PLIM_LAB_LAN1" fleet_sim --count 1000 --json --seconds 170 || exit 1
python3 - "$work/plan-1000.csv" <<'EOF'
import sys
with open(sys.argv[1], "wb") as plan:
    plan.write(b"\xef\xbb\xbfmac;ip;mask;host\r\n")
    for i in range(1, 1001):
        plan.write(b"02:00:00:00:%02X:%02X;198.18.%d.%d;255.254.0.0;press-%04d\r\n"
                   % (i >> 8, i & 255, 8 + (i >> 8), i & 255, i))
EOF
readable "$work/plan-1000.csv"
run fleet apply "$work/plan-1000.csv" --json
check "apply of 1,000 exits 0: every device confirmed" [ "$(status_of fleet)" = 0 ]
check "exactly 1,000 set telegrams went out" [ "$(sets_heard fleet_sim)" = 1000 ]
check "one for each device, with the plan's address and name" python3 - "$work/fleet_sim.out" <<'EOF'
import json, sys
sets = {}
for line in open(sys.argv[1]):
    d = json.loads(line)
    if d.get("event") == "datagram" and d.get("type") == 2:
        sets.setdefault(d["mac"], []).append(d)
bad = [mac for mac, seen in sets.items() if len(seen) != 1]
for i in range(1, 1001):
    mac = "02:00:00:00:%02X:%02X" % (i >> 8, i & 255)
    seen = sets.get(mac, [{}])[0]
    if (seen.get("config_ip"), seen.get("mask"), seen.get("host")) != (
            "198.18.%d.%d" % (8 + (i >> 8), i & 255), "255.254.0.0", "press-%04d" % i):
        bad.append(mac)
if bad:
    print("wrong or missing set telegrams:", bad[:5], file=sys.stderr)
sys.exit(1 if bad or len(sets) != 1000 else 0)
EOF
check "the JSON report names every device confirmed" python3 -c '
import json, sys
report = json.load(open(sys.argv[1]))
sys.exit(not (len(report) == 1000 and all(r["state"] == "confirmed" for r in report)
              and report[0]["set"]["host"] == "press-0001" and report[0]["answer"]["config_ip"] == "198.18.8.1"))
' "$work/fleet.out"
check "standard error says every telegram was sent" grep -q "Settings sent to 1000 of 1000 devices" "$work/fleet.err"
stop_process "$devsim_pid"

# --- devices that apply only after a 5-second restart: followed until back
python3 - "$work/restarting" "$work/plan-restart.csv" <<'EOF'
import sys
with open(sys.argv[1], "w") as devices, open(sys.argv[2], "w") as plan:
    plan.write("mac,ip,host\n")
    for i in range(1, 101):
        devices.write("02:00:5E:20:00:%02X 198.18.0.%d 255.255.255.0 198.18.0.1 198.18.0.%d old-%d\n" % (i, 100 + i, 100 + i, i))
        plan.write("02:00:5E:20:00:%02X,198.18.0.%d,line-%03d\n" % (i, i + 1, i))
EOF
readable "$work/plan-restart.csv"
start_devsim "$PLIM_LAB_LAN2" restarting --devices "$work/restarting" --restart-on-set 5 --json --seconds 100 || exit 1
run restart apply "$work/plan-restart.csv"
check "apply of devices that restart exits 0" [ "$(status_of restart)" = 0 ]
check "... one set telegram each" [ "$(sets_heard restarting)" = 100 ]
check "... and the report says all are confirmed" grep -qx "Confirmed 100 of 100" "$work/restart.out"
check "... none before its restart was over" [ "$(grep -c ' confirmed  .* [0-4]\.[0-9] s$' "$work/restart.out")" = 0 ]
stop_process "$devsim_pid"

# A few devices for the rest, one of them using 198.18.0.60.
cat >"$work/devices" <<'EOF'
02:00:5E:30:00:01  198.18.0.31  255.255.255.0  198.18.0.1  198.18.0.31  dev-1
02:00:5E:30:00:02  198.18.0.32  255.255.255.0  198.18.0.1  198.18.0.32  dev-2
02:00:5E:30:00:03  198.18.0.60  255.255.255.0  198.18.0.1  198.18.0.60  dev-3
EOF
start_devsim "$PLIM_LAB_LAN2" few --devices "$work/devices" --json --seconds 100 || exit 1

# --- --dry-run: what would change, and nothing sent
printf 'mac,ip,host\n02:00:5E:30:00:01,198.18.0.41,press-1\n02:00:5E:30:00:02,,press-2\n' >"$work/plan-dry.csv"
readable "$work/plan-dry.csv"
run dry apply "$work/plan-dry.csv" --dry-run
check "--dry-run exits 0" [ "$(status_of dry)" = 0 ]
check "--dry-run shows what would change" grep -q '02:00:5E:30:00:01  dev-1  IP 198.18.0.31 → 198.18.0.41, Host "dev-1" → "press-1"' "$work/dry.out"
check "--dry-run says how many it would update" grep -qx "2 devices to update" "$work/dry.out"
check "--dry-run sends no set telegram" [ "$(sets_heard few)" = 0 ]

# --- a wrong line: nothing at all goes out
heard_before=$(datagrams_heard few)
printf 'mac,ip\n02:00:5E:30:00:01,198.18.0.42\n02:00:5E:30:00:02,198.18.0.300\n' >"$work/plan-wrong.csv"
readable "$work/plan-wrong.csv"
run wrong apply "$work/plan-wrong.csv"
check "a plan with a wrong line exits 6" [ "$(status_of wrong)" = 6 ]
check "it names the line and the column" grep -q "^Line 3, column ip: " "$work/wrong.out"
check "it says nothing can be sent" grep -q "Nothing can be sent: 1 line of the plan is wrong" "$work/wrong.out"
sleep 0.5
check "not even a query goes out for a wrong plan" [ "$(datagrams_heard few)" = "$heard_before" ]

# --- two devices given one address: searched, checked, nothing sent
printf 'mac,ip\n02:00:5E:30:00:01,198.18.0.50\n02:00:5E:30:00:02,198.18.0.50\n' >"$work/plan-same.csv"
readable "$work/plan-same.csv"
run same apply "$work/plan-same.csv" --json
check "a plan giving two devices one address exits 6" [ "$(status_of same)" = 6 ]
check "its JSON preview marks both devices" python3 -c '
import json, sys
preview = json.load(open(sys.argv[1]))
kinds = [p["kind"] for d in preview["devices"] for p in d["problems"]]
sys.exit(not (preview["may_send"] is False and kinds.count("same_address") == 2))
' "$work/same.out"
check "no set telegram went out for it" [ "$(sets_heard few)" = 0 ]

# --- a device of the plan that did not answer: the others are sent to
printf 'mac,host\n02:00:5E:30:00:02,renamed\n02:00:5E:30:00:99,ghost\n' >"$work/plan-missing.csv"
readable "$work/plan-missing.csv"
run missing apply "$work/plan-missing.csv" --timeout 1
check "a device not found exits 4" [ "$(status_of missing)" = 4 ]
check "the one found is confirmed" grep -q '^02:00:5E:30:00:02  dev-2  confirmed' "$work/missing.out"
check "the one not found is named" grep -q '^02:00:5E:30:00:99 .* not found' "$work/missing.out"
check "exactly one set telegram went out, for the device found" [ "$(sets_heard few)" = 1 ]

finish
