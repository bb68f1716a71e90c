#!/bin/bash
# Runs busy_window_test as an ordinary user (nobody) with its own home, while
# plim-devsim in the lab answers two queries as 1,000 devices paced at
# 25 Mbit/s. At 100 Mbit/s line rate the stock buffer holds only about 4 ms
# of replies, and a receiver thread that the scheduler of a loaded two-core
# machine keeps waiting that long loses some, as a bare receive loop does;
# `make bench` measures line rate. A quarter of it still overflows the buffer
# many times over while the window is blocked. Needs root in the lab (the simulator runs in another
# namespace) and an X server from scripts/with-x.
# Usage (through plim_lab_test ... DISPLAY): busy_window_lab_test.sh TEST_BINARY PLIM_DEVSIM
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

test_binary=$1
devsim=$2

require_lab PLIM_LAB_LAN1
[ -n "${DISPLAY:-}" ] || { echo "needs scripts/with-x" >&2; exit 3; }
make_work_dir

start_devsim "$PLIM_LAB_LAN1" devsim --count 1000 --rate-mbit 25 --queries 2 --seconds 60 || exit 1

home=$work/home
mkdir -p "$home/.config" "$home/runtime"
chmod 755 "$work"
chmod 700 "$home/runtime"
chown -R 65534:65534 "$home"
# The clone may lie in a folder only root can read (under /root, or made by
# mktemp -d): the ordinary user gets copies of the test binary and of the
# sanitizers' suppression files (readable_sanitizer_options), and starts in
# a folder of its own.
cp "$test_binary" "$work/busy_window_test"
chmod 755 "$work/busy_window_test"
readable_sanitizer_options || exit 1

(cd "$work" && HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
    XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/runtime \
    setpriv --reuid=65534 --regid=65534 --clear-groups ./busy_window_test)
status=$?
[ $status -eq 0 ] || { echo "simulator:"; tail -5 "$work/devsim.err"; }
exit $status
