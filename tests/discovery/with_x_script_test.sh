#!/bin/bash
# scripts/with-x: a private X server (and window manager), a throw-away
# home, the command's exit status, and nothing left behind.
#   with_x_script_test.sh SOURCE_DIR
set -u
with_x="$1/scripts/with-x"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0
check() {
    local what=$1; shift
    if "$@"; then passed=$((passed + 1)); else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}
real_home=$HOME

"$with_x" --wm -- sh -c '
    echo "$DISPLAY" > "$0/display"
    echo "$HOME" > "$0/home"
    echo "$XDG_CONFIG_HOME" > "$0/config"
    xdpyinfo | grep dimensions > "$0/screen"
    wmctrl -m | head -n 1 > "$0/wm"
    ps -o pid=,comm= --ppid "$PPID" | awk "\$2 == \"Xvfb\" || \$2 == \"openbox\" {print \$1}" > "$0/servers"
    exit 9' "$work"
check "the command's exit status is passed on" test $? -eq 9
check "DISPLAY names a display" grep -qE '^:[0-9]+$' "$work/display"
check "the screen is 1280x1024" grep -q 1280x1024 "$work/screen"
check "openbox manages the screen" grep -q Openbox "$work/wm"
home=$(cat "$work/home")
check "HOME is not the user's" test "$home" != "$real_home"
check "XDG_CONFIG_HOME lies in the temporary home" grep -qx "$home/.config" "$work/config"
check "the temporary home is removed afterwards" test ! -e "$home"
# Dead means gone or a zombie (the machine's init may be slow to reap orphans).
dead() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null); [ -z "$state" ] || [ "${state#Z}" != "$state" ]; }
check "Xvfb and openbox were found" test "$(wc -l < "$work/servers")" -eq 2
for pid in $(cat "$work/servers"); do check "server $pid is stopped afterwards" dead "$pid"; done

"$with_x" -- sh -c 'wmctrl -m >/dev/null 2>&1; echo $? > "$0/nowm"' "$work"
check "without --wm no window manager runs" sh -c '! grep -qx 0 "$0"' "$work/nowm"

echo "with-x: $passed passed, $failures failed"
[ $failures -eq 0 ]
