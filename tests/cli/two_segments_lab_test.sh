#!/bin/bash
# plim-discover on a computer with two network cards on two segments and no
# default route: the devices of both segments answer a list; a set telegram
# goes out only through the card its device answered on (the other segment
# hears no type-2 telegram), while the queries reach both.
# Usage (through plim_lab_test --two-segments --no-default-route):
#   two_segments_lab_test.sh PLIM_DISCOVER PLIM_DEVSIM
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"
discover=$1
devsim=$2
require_lab PLIM_LAB_LAN1 PLIM_LAB_LAN2
make_work_dir

start_device() { # lan-namespace name device-line
    echo "$3" >"$work/$2.devices"
    start_devsim "$1" "$2" --devices "$work/$2.devices" --seconds 30 --json || exit 1
}
start_device "$PLIM_LAB_LAN1" first "02:00:5E:20:00:01 198.18.1.21 255.255.255.0 198.18.1.1 198.18.1.21 segment-one"
start_device "$PLIM_LAB_LAN2" second "02:00:5E:20:00:02 198.19.1.22 255.255.255.0 198.19.1.1 198.19.1.22 segment-two"

if [ -n "$(ip route show default)" ]; then
    echo "FAILED: the lab was meant to have no default route"
    exit 1
fi
timeout 30 "$discover" list --csv >"$work/list.csv" 2>"$work/list.err"
status=$?
expected="mac,ip,mask,gate,config_ip,host
02:00:5E:20:00:01,198.18.1.21,255.255.255.0,198.18.1.1,198.18.1.21,segment-one
02:00:5E:20:00:02,198.19.1.22,255.255.255.0,198.19.1.1,198.19.1.22,segment-two"
check "list shows the devices of both segments" \
    test $status -eq 0 -a "$(cat "$work/list.csv")" = "$expected" || cat "$work/list.csv" "$work/list.err"

datagrams_of_type() { # simulator-name type: how many it heard
    grep -c "\"type\":$2," "$work/$1.out"
}
timeout 30 "$discover" set 02:00:5E:20:00:02 --host moved >"$work/set.out" 2>"$work/set.err"
status=$?
check "set is confirmed (status $status)" test $status -eq 0 || cat "$work/set.out" "$work/set.err"
check "the device's own segment got the set telegram" test "$(datagrams_of_type second 2)" -eq 1
check "the other segment got no set telegram" test "$(datagrams_of_type first 2)" -eq 0
# The list's query, set's start-up query and its query after the set telegram.
check "every query reached both segments" \
    test "$(datagrams_of_type first 0)" -eq 3 -a "$(datagrams_of_type second 0)" -eq 3
finish
