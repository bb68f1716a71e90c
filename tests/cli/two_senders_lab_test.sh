#!/bin/bash
# plim-discover set when two devices answer with one MAC, one on each of the
# computer's two segments and each with settings of its own: without --card
# it names both and exits 7, sending no set telegram anywhere; --card with
# a card that is not up is a bad argument (2), with a card the MAC did not
# answer on a device not found (4); --card with one of its cards sends one
# set telegram, byte for byte the answer there with the new host name, only
# through that card, and is confirmed.
# Usage (through plim_lab_test --two-segments --no-default-route):
#   two_senders_lab_test.sh PLIM_DISCOVER PLIM_DEVSIM
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"
discover=$1
devsim=$2
require_lab PLIM_LAB_LAN1 PLIM_LAB_LAN2
make_work_dir

start_device() { # lan-namespace name device-lines...
    local netns=$1 name=$2
    shift 2
    printf '%s\n' "$@" >"$work/$name.devices"
    start_devsim "$netns" "$name" --devices "$work/$name.devices" --seconds 60 --json || exit 1
}
# The twins share a MAC; a third device answers on the second segment only.
start_device "$PLIM_LAB_LAN1" first "02:00:5E:30:00:01 198.18.1.21 255.255.255.0 198.18.1.1 198.18.1.21 twin-one 00000011"
start_device "$PLIM_LAB_LAN2" second "02:00:5E:30:00:01 198.19.1.22 255.255.255.0 198.19.1.1 198.19.1.22 twin-two 00000022" \
    "02:00:5E:30:00:02 198.19.1.23 255.255.255.0 198.19.1.1 198.19.1.23 single"

run() { # name args...: runs plim-discover, keeps its output and status
    local name=$1
    shift
    timeout 30 "$discover" "$@" >"$work/$name.out" 2>"$work/$name.err"
    echo $? >"$work/$name.status"
}
status_of() { cat "$work/$1.status"; }
set_telegrams() { grep -c '"type":2,' "$work/$1.out"; } # simulator-name
sets_heard() { [ "$(set_telegrams first)" = "$1" ] && [ "$(set_telegrams second)" = "$2" ]; } # first second
show() { cat "$work/$1.out" "$work/$1.err"; }

run plain set 02:00:5E:30:00:01 --host moved
check "without --card: status 7 (was $(status_of plain))" [ "$(status_of plain)" = 7 ] || show plain
check "... names the twins' answers on both cards" \
    grep -q 'two devices answer with MAC 02:00:5E:30:00:01, with different settings:' "$work/plain.err"
check "... the answer on eth0" grep -q '^  on eth0: host "twin-one", configured IP 198.18.1.21' "$work/plain.err"
check "... the answer on eth1" grep -q '^  on eth1: host "twin-two", configured IP 198.19.1.22' "$work/plain.err"
check "... and what to do" grep -q 'nothing was sent; give --card' "$work/plain.err"
check "... no set telegram on either segment" sets_heard 0 0

run unknown_card set 02:00:5E:30:00:01 --host moved --card eth9
check "a card that is not up: status 2 (was $(status_of unknown_card))" [ "$(status_of unknown_card)" = 2 ]
check "... names the cards that are" \
    grep -q -- '--card: no network card named eth9 is up (the cards that are: eth0, eth1)' "$work/unknown_card.err"

run other_card set 02:00:5E:30:00:02 --host moved --card eth0
check "a card the MAC did not answer on: status 4 (was $(status_of other_card))" [ "$(status_of other_card)" = 4 ]
check "... says where it answered" grep -q '^  on eth1: host "single"' "$work/other_card.err"
check "... still no set telegram" sets_heard 0 0

run chosen set 02:00:5E:30:00:01 --host moved --card eth1
check "--card eth1: confirmed, status 0 (was $(status_of chosen))" [ "$(status_of chosen)" = 0 ] || show chosen
check "... one set telegram on the second segment, none on the first" sets_heard 0 1
host_hex=$(printf 'moved' | od -An -tx1 | tr -d ' \n')
padding=$(printf '%022d' 0)
# The answer on eth1 with type 2 and the new name: its tag, MAC and addresses.
expected="02""00000022""$host_hex$padding""02005e300001""c6130116""ffffff00""c6130101""c6130116"
sent_as_expected() { grep '"type":2,' "$work/second.out" | grep -q "\"hex\":\"$expected\""; }
check "... byte for byte the answer on eth1 with the new host name" sent_as_expected || grep '"type":2,' "$work/second.out"
finish
