#!/bin/bash
# plim-discover.exe under Wine against a burst larger than its receiver
# takes: N devices answering every query at 100 Mbit/s, in another order
# each query as real devices race. Windows counts no drops of one socket,
# only system-wide UDP statistics, so the search must not end silently
# short: it asks again, and either lists every device (status 0) or says
# that devices may be missing (status 5). Prints what it reached.
# Usage (through plim_wine_test, one lan): burst_lab_test.sh PLIM_DISCOVER PLIM_DEVSIM [N...]
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

discover=$1
devsim=$2
shift 2
counts=${*:-20000}

require_lab PLIM_LAB_LAN1
make_work_dir

for count in $counts; do
    start_devsim "$PLIM_LAB_LAN1" "sim$count" --count "$count" --rate-mbit 100 --shuffle --seconds 120 --json || exit 1
    sim_pid=$devsim_pid
    "$discover" list --json >"$work/list$count.out" 2>"$work/list$count.err"
    status=$?
    stop_process "$sim_pid"
    queries=$(grep -c '"type":0,' "$work/sim$count.out")
    listed=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' "$work/list$count.out")
    echo "$count devices answering in another order each query: $listed listed after $queries queries, status $status"
    case "$status" in
        0) check "$count: status 0 only with every device listed" [ "$listed" = "$count" ] ;;
        5) check "$count: status 5 says that devices may be missing" grep -q 'may be missing\|were dropped' "$work/list$count.err"
           check "$count: status 5 only after asking again" [ "$queries" -ge 2 ] ;;
        *) check "$count: status 0 or 5, not $status ($(cat "$work/list$count.err"))" false ;;
    esac
    if [ "$listed" != "$count" ]; then
        check "$count: short of devices only after asking again ($queries queries)" [ "$queries" -ge 2 ]
    fi
done
finish
