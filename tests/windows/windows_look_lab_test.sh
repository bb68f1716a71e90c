#!/bin/bash
# plim-discoverer.exe and plim-discover.exe under Wine as a person meets
# them on Windows, in the lab under Xvfb with openbox, driven with keys:
#   the command line: --help, /? and --version answer in a box titled
#   "Plim/OS Discoverer" with the information icon, and after its OK the
#   program ends with status 0; an unknown option in such a box with the
#   error icon, naming the option, status 255; with the output going to a
#   pipe /? writes the help there (status 0), and plim-discover.exe /? too;
#   every window of the program shows its icon: the main window, the setup
#   window, "Update?" and About;
#   the list's headings are drawn when the bar appears above the list as
#   they were before it: the same pixels at their new place;
#   uninstalling while plim-discover.exe runs asks to close it first, and
#   once it is closed and Retry chosen, removes everything.
# The programs start as Windows starts them from Explorer (`start /wait`):
# without a console or standard handles.
# Usage (through scripts/wine run, in the lab under scripts/with-x --wm):
#   windows_look_lab_test.sh PLIM_DISCOVERER.exe PLIM_DISCOVER.exe WINDOW_TEXTS.exe PLIM_DEVSIM RESOURCES_DIR SETUP.exe
# The conditions handed to eval are single-quoted to be expanded there.
# shellcheck disable=SC2016
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

program=$1
cli=$2
texts_program=$3
devsim=$4
resources=$5
setup=$6
title="Plim/OS Discoverer"
icon_check="$(dirname "$0")/shows_program_icon.py"

require_lab PLIM_LAB_LAN1
require_window_manager
make_work_dir

windows_titled() { wmctrl -l | grep -c -- " $1\$"; } # title
window_titled() { [ "$(windows_titled "$1")" -ge 1 ]; }
no_window_titled() { ! window_titled "$1"; }
window_id() { xdotool search --name "^$1\$" 2>/dev/null | head -n 1; } # title
activate() { # X window id
    xdotool windowactivate --sync "$1" 2>/dev/null
    sleep 0.3
}
press() { # keys...: one at a time, as typed
    local k
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.2
    done
}
# The controls of the windows titled $title (or another title), as
# window_texts.exe reads them.
window_texts() { wine "$texts_program" "${1:-$title}" | tr -d '\r'; }
texts_say() { [[ "$(window_texts)" == *"$1"* ]]; } # text
headings_rect() { # "WIDTHxHEIGHT+LEFT+TOP" of the list's headings on the screen
    window_texts | awk -F '\t' '$1 == "SysHeader32" {print $5 "x" $6 "+" $3 "+" $4; exit}'
}
# How many pixels of a picture are of a colour: red (the error sign) or
# blue (the information sign).
pixels_of() { # colour picture
    convert "$2" -depth 8 RGB:- | python3 -c '
import sys
raw, colour = sys.stdin.buffer.read(), sys.argv[1]
pixels = [raw[i:i + 3] for i in range(0, len(raw), 3)]
if colour == "red":
    print(sum(1 for r, g, b in pixels if r > 150 and g < 90 and b < 90))
else:
    print(sum(1 for r, g, b in pixels if b > 150 and r < 90 and g < 150))' "$1"
}
shows_colour() { [ "$(pixels_of "$1" "$2")" -ge 40 ]; } # colour picture
lacks_colour() { [ "$(pixels_of "$1" "$2")" -lt 10 ]; } # colour picture
shows_program_icon() { python3 "$icon_check" "$1" "$resources"; } # X window id

# --- the command line
# Starts the program with `arguments` as Explorer would, waits for its box,
# keeps its picture in $work/NAME.png and its texts in $work/NAME.txt, and
# presses OK; sets $run_status.
answer_in_box() { # name arguments...
    local name=$1
    shift
    wine start /wait /unix "$program" "$@" &
    local pid=$!
    track "$pid"
    if ! wait_until 20 window_titled "$title"; then
        run_status=none
        return
    fi
    sleep 0.5
    local box
    box=$(window_id "$title")
    import -window "$box" "$work/$name.png"
    window_texts >"$work/$name.txt"
    activate "$box"
    press Return
    if wait_until 15 eval '! kill -0 $pid 2>/dev/null'; then
        wait "$pid"
        run_status=$?
    else
        run_status=none
    fi
}
for arguments in --help /? --version; do
    answer_in_box answer "$arguments"
    check "$arguments: answers in a box titled \"$title\", and after OK the status is 0 (was $run_status)" \
        [ "$run_status" = 0 ]
    check "$arguments: ... with the information sign, not the error sign" \
        eval 'shows_colour blue "$work/answer.png" && lacks_colour red "$work/answer.png"'
done
check "--version: the box names the version" grep -q 'plim-discoverer (Plim/OS Discoverer) [0-9]' "$work/answer.txt"
answer_in_box refused --bogus
check "--bogus: refused in a box titled \"$title\", status 255 after OK (was $run_status)" [ "$run_status" = 255 ]
check "--bogus: ... with the error sign" shows_colour red "$work/refused.png"
check "--bogus: ... naming the option, with the usage text" \
    eval "grep -q \"Unknown long option 'bogus'\" '$work/refused.txt' && grep -q 'Usage: plim-discoverer' '$work/refused.txt'"
help_out=$(wine "$program" /? 2>&1 | tr -d '\r')
check "plim-discoverer.exe /? into a pipe: the help there" grep -q -- '--version' <<<"$help_out"
cli_out=$(wine "$cli" /? 2>&1 | tr -d '\r')
cli_status=$?
check "plim-discover.exe /?: its help (status $cli_status)" grep -q '^Usage: plim-discover list' <<<"$cli_out"

# --- the program's icon on every window
cat >"$work/devices" <<'DEVICES'
02:00:5E:30:00:02  198.18.0.32  255.255.255.0  198.18.0.1  198.18.0.32  pump-2
DEVICES
start_devsim "$PLIM_LAB_LAN1" sim --devices "$work/devices" --seconds 200 || exit 1
wine "$program" >"$work/window.out" 2>&1 &
run_pid=$!
track "$run_pid"
check "the main window opens" wait_until 20 window_titled "$title"
main=$(window_id "$title")
check "the main window shows the program's icon" shows_program_icon "$main"
activate "$main"
sleep 1
press Down Return
check "Enter opens the setup window" wait_until 10 window_titled pump-2
check "the setup window shows the program's icon" shows_program_icon "$(window_id pump-2)"
# The focus starts on OK.
press Return
check "OK asks Update?" wait_until 10 window_titled Setup
check "Update? shows the program's icon" shows_program_icon "$(window_id Setup)"
press Escape
check "No closes Update?" wait_until 10 no_window_titled Setup
press Escape
check "Escape closes the setup window" wait_until 10 no_window_titled pump-2
activate "$main"
press alt+h a
check "Help, About opens About" wait_until 10 window_titled "About $title"
check "About shows the program's icon" shows_program_icon "$(window_id "About $title")"
press Escape
check "Escape closes About" wait_until 10 no_window_titled "About $title"
wmctrl -c "$title"
wait_until 15 eval '! kill -0 $run_pid 2>/dev/null'
stop_process "$devsim_pid"

# --- the headings when the bar appears above the list (no device answers)
wine "$program" >"$work/empty.out" 2>&1 &
run_pid=$!
track "$run_pid"
wait_until 20 window_titled "$title"
activate "$(window_id "$title")"
xdotool mousemove 1279 1023
sleep 0.8
before=$(headings_rect)
import -window root -crop "$before" +repage "$work/headings-before.png"
check "the bar appears when no device answers" wait_until 10 texts_say "No answer within 3 s"
sleep 1
after=$(headings_rect)
import -window root -crop "$after" +repage "$work/headings-after.png"
check "the headings moved down under the bar ($before, then $after)" [ "${before##*+}" -lt "${after##*+}" ]
differing=$(compare -metric AE "$work/headings-before.png" "$work/headings-after.png" /dev/null 2>&1)
check "the headings are drawn at their new place as before ($differing pixels differ)" [ "$differing" = 0 ]
wmctrl -c "$title"
wait_until 15 eval '! kill -0 $run_pid 2>/dev/null'

# --- uninstalling while a program runs
installed="$WINEPREFIX/drive_c/Program Files/Plim OS Discoverer"
uninstaller="Plim/OS Discoverer Uninstall"
wine "$setup" /S
check "setup.exe /S installs" [ -f "$installed/uninstall.exe" ]
wine "$installed/plim-discover.exe" list --timeout 14 >/dev/null 2>&1 &
cli_pid=$!
track "$cli_pid"
sleep 2
wine "$installed/uninstall.exe" &
track $!
# NSIS gives its window's title a blank at the end.
uninstaller_shown() { wmctrl -l | grep -q -- " $uninstaller *\$"; }
check "the uninstaller shows its first page" wait_until 20 uninstaller_shown
activate "$(xdotool search --name "^$uninstaller" | head -n 1)"
press Return
uninstaller_says() { [[ "$(window_texts "$uninstaller")" == *"$1"* ]]; } # text
check "Uninstall: it asks to close the program that runs" wait_until 10 uninstaller_says "is running"
check "... and has removed nothing yet" [ -f "$installed/plim-discover.exe" ]
wait_until 20 eval '! kill -0 $cli_pid 2>/dev/null'
press Return
check "Retry once it is closed: everything is removed" wait_until 20 eval '[ ! -e "$installed/plim-discover.exe" ]'
# Its last page, done: Close.
sleep 2
activate "$(xdotool search --name "^$uninstaller" | head -n 1)"
press Return
check "... and the uninstaller ends" wait_until 20 eval '! uninstaller_shown'

finish
