#!/bin/bash
# `make demo` without anybody at the screen: it builds, comes up with the
# simulated devices, shows the program's window, closes it through the
# window manager after a second and removes its lab again.
#   demo_test.sh SOURCE_DIR BUILD_DIR   (in the lab)
# The program runs on a private X server inside the demo's own lab: one
# outside it would be reached only through /tmp/.X11-unix, which other X
# servers starting in other namespaces meanwhile may take over.
set -u
source_dir=$1
build_dir=$2
if [ -z "${PLIM_LAB:-}" ] || [ "$(stat -L -c %i /proc/self/ns/net)" = "${PLIM_LAB_HOST_NETNS:-}" ]; then
    echo "refusing to run outside the network lab: run through scripts/lab" >&2
    exit 3
fi
# This runs under ctest, maybe under make: the inner make gets no jobserver.
unset MAKEFLAGS MFLAGS MAKELEVEL

log=$(mktemp)
trap 'rm -f "$log"' EXIT
timeout 240 make -C "$source_dir" --no-print-directory demo BUILD="$build_dir" DEMO_OPTIONS="--close-after 1 --private-display" \
    >"$log" 2>&1
status=$?

passed=0
failed=0
check() {
    local what=$1
    shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $what"; fi
}
check "make demo exits 0 (status $status)" [ $status -eq 0 ]
check "the simulated devices came up" grep -q '^demo: 5 simulated devices answer' "$log"
check "the program's window showed" grep -q '^demo: the window is up' "$log"
check "the program ended cleanly after the close request" grep -qx 'demo: the program ended with status 0' "$log"
check "the lab is removed" grep -qx 'demo: the lab is removed' "$log"
# The lab kills what ran in it: nothing that the demo started is left (all
# of it names the demo's folder /tmp/plim-demo.* on its command line).
demo_processes() {
    local cmdline line
    for cmdline in /proc/[0-9]*/cmdline; do
        line=$(tr '\0' ' ' <"$cmdline" 2>/dev/null) || continue
        case "$line" in *plim-demo.*) echo "${cmdline%/cmdline}: $line" ;; esac
    done
}
leftover=$(demo_processes)
check "no process of the demo is left: $leftover" [ -z "$leftover" ]
if [ $failed -ne 0 ]; then
    echo "--- make demo said:"
    cat "$log"
fi
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
