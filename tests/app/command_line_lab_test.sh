#!/bin/bash
# plim-discoverer's answers without a display: --help (in the user's
# language) and --version on standard output with status 0, an unknown option
# refused in the library's words, and a start without a display ends at once
# with one line on stderr and a non-zero status, writing no settings.
# Usage (through plim_lab_test, no display): command_line_lab_test.sh PLIM_DISCOVERER VERSION
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

program=$1
version=$2

require_lab
make_work_dir

# Runs the program without any display; sets $status, $out and $err.
run_without_display() { # name args...
    local name=$1
    shift
    timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/$name-config" HOME="$work/$name-home" \
        "$program" "$@" >"$work/$name.out" 2>"$work/$name.err"
    status=$?
    out=$(cat "$work/$name.out")
    err=$(cat "$work/$name.err")
}

for help in --help -h; do
    run_without_display help "$help"
    check "$help: status 0 (was $status)" [ "$status" -eq 0 ]
    check "$help: says in its first line what the program does" \
        [ "$(head -n 1 <<<"$out")" = "Plim/OS Discoverer finds the Plim/OS devices on the local network and changes their network settings." ]
    check "$help: lists every switch" grep -qE -- '--version[[:space:]]+show the version' <<<"$out"
    check "$help: ... with the library's help and verbose texts" \
        grep -qE -- '-h, --help[[:space:]]+show this help message' <<<"$out"
    check "$help: nothing on stderr ($err)" [ -z "$err" ]
done

# In the user's language, as plim-discover's --help is: the program's texts
# and the library's.
out=$(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u LANGUAGE -u LC_MESSAGES LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 \
    HOME="$work/de-home" "$program" --help 2>"$work/de.err")
status=$?
check "--help under LANG=de_DE.UTF-8: status 0 (was $status)" [ "$status" -eq 0 ]
check "--help under LANG=de_DE.UTF-8: its first line in German" \
    [ "$(head -n 1 <<<"$out")" = "Plim/OS Discoverer findet die Plim/OS-Geräte im lokalen Netz und ändert ihre Netzwerkeinstellungen." ]
check "--help under LANG=de_DE.UTF-8: ... and the library's texts" grep -q '^Verwendung: plim-discoverer' <<<"$out"

# An unknown option is refused as the library refuses it once started: its
# message naming the option, the usage text, status 255; not the lack of a
# display, which is no help to whoever mistyped.
run_without_display bogus --bogus
says_nothing_of() { ! grep -q -- "$1" <<<"$2"; } # text output
check "--bogus: status 255, as the library ends it (was $status)" [ "$status" -eq 255 ]
check "--bogus: names the unknown option ($err)" grep -q "Unknown long option 'bogus'" <<<"$err"
check "--bogus: ... with the usage text" grep -q '^Usage: plim-discoverer' <<<"$err"
check "--bogus: ... and not that a graphical session is needed" says_nothing_of 'graphical session' "$err"
check "--bogus: no settings written" [ ! -e "$work/bogus-config/PlimDiscoverer.conf" ]

run_without_display version --verbose --version
check "--version: status 0 (was $status)" [ "$status" -eq 0 ]
check "--version: GNU first line with the version ($out)" \
    [ "$(head -n 1 <<<"$out")" = "plim-discoverer (Plim/OS Discoverer) $version" ]
check "--version: copyright and licence" grep -q '^License MIT' <<<"$out"

# After "--" a help switch is an argument like any other, and the program
# takes none.
run_without_display after_double_dash -- --help
check "after --, --help: status 255 (was $status)" [ "$status" -eq 255 ]
check "after --, --help: refused as an argument ($err)" grep -q "Unexpected parameter '--help'" <<<"$err"

# A display named but not there: the first number from 77 on that no X server
# holds, neither by its socket or lock file in /tmp nor by an abstract socket
# in this namespace.
absent_display() {
    local number listening
    listening=$(ss -xlnH 2>/dev/null | awk '{print $5}')
    for number in $(seq 77 999); do
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] ||
            grep -qxF "@/tmp/.X11-unix/X$number" <<<"$listening" || { echo ":$number"; return 0; }
    done
    return 1
}
bogus_display=$(absent_display) || { echo "no free display number" >&2; exit 1; }

# Without a display.
for case in "plain:" "bogus_display:"; do
    name=${case%%:*}
    read -r -a arguments <<<"${case#*:}"
    if [ "$name" = bogus_display ]; then
        # A display named but not there is no graphical session either.
        timeout 20 env -u WAYLAND_DISPLAY DISPLAY="$bogus_display" XDG_CONFIG_HOME="$work/$name-config" \
            "$program" >"$work/$name.out" 2>"$work/$name.err"
        status=$?
        err=$(cat "$work/$name.err")
    else
        run_without_display "$name" "${arguments[@]}"
    fi
    check "$name: ends by itself with a non-zero status (was $status)" [ "$status" -ne 0 ] && [ "$status" -ne 124 ]
    check "$name: one line on stderr ($err)" [ "$(grep -c . <<<"$err")" -eq 1 ]
    check "$name: ... that says a graphical session is needed" grep -q 'needs a graphical session' <<<"$err"
    check "$name: no settings written" [ ! -e "$work/$name-config/PlimDiscoverer.conf" ]
done
finish
