#!/bin/bash
# plim-discover list on a computer with two network cards on two segments
# and no default route: the devices of both segments answer.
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
    start_devsim "$1" "$2" --devices "$work/$2.devices" --seconds 30 || exit 1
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
if [ $status -eq 0 ] && [ "$(cat "$work/list.csv")" = "$expected" ]; then
    echo "1 passed, 0 failed"
else
    echo "FAILED: list (status $status) showed:"
    cat "$work/list.csv" "$work/list.err"
    echo "0 passed, 1 failed"
    exit 1
fi
