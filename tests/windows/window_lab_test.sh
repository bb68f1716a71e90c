#!/bin/bash
# plim-discoverer.exe under Wine, in the lab under Xvfb with openbox, driven
# with keys as a person drives it, against the Linux simulator in the
# device namespace:
#   its start-up query (43 zero bytes) reaches the devices, and their rows
#   come newest on top (read through the clipboard: Down, Ctrl+C);
#   Enter opens the setup window, a new host name, OK and Yes send the set
#   telegram byte for byte through the device's card, and closing the setup
#   window sends the query that fills the list again;
#   closing the window ends the program (status 0) and writes both windows'
#   placements to the registry as REG_DWORD; a stored placement is where the
#   window opens and is written back unchanged, unless it is off every
#   display (y = 0x80000000, x = 5000 and y = 4000) or smaller than the
#   window's minimum (w = h = 0): then the default; a stored sort order (REG_SZ
#   beside them) orders the rows, and a click on a heading changes what is
#   written back;
#   a second program finds the port taken and names the first by its process
#   (the system's UDP table), in the user's language (the catalogues beside
#   the program), and listens after F5 once the first is gone.
# Everything runs in one Wine session (a wineserver for the whole test), as
# on a Windows desktop.
# Usage (through plim_wine_test ... WM, LAB_OPTIONS --lans 1):
#   scripts/wine --prefix P run -- window_lab_test.sh PLIM_DISCOVERER.exe WINDOW_TEXTS.exe PLIM_DEVSIM
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

program=$1
texts_program=$2
devsim=$3
title="Plim/OS Discoverer"
key='HKCU\Software\velmor\PlimDiscoverer'

require_lab PLIM_LAB_LAN1 PLIM_LAB_PC_ADDR
require_window_manager
make_work_dir

cat >"$work/devices" <<'DEVICES'
02:00:5E:30:00:01  198.18.0.31  255.255.255.0  198.18.0.1  198.18.0.31  press-1
02:00:5E:30:00:02  198.18.0.32  255.255.255.0  198.18.0.1  198.18.0.32  pump-2
DEVICES
start_devsim "$PLIM_LAB_LAN1" sim --devices "$work/devices" --seconds 200 --json || exit 1

# Starts the program, in the language LANG says; sets $run_pid.
start_program() { # name [LANG]
    LANG=${2:-C.UTF-8} wine "$program" >"$work/$1.out" 2>"$work/$1.err" &
    run_pid=$!
    track "$run_pid"
}
windows_titled() { wmctrl -l | grep -c -- " $1\$"; } # title
window_titled() { [ "$(windows_titled "$1")" -ge 1 ]; }
window_count_is() { [ "$(windows_titled "$title")" = "$1" ]; }
no_window_titled() { ! window_titled "$1"; }
activate() { # X window id
    xdotool windowactivate --sync "$1" 2>/dev/null
    sleep 0.3
}
main_window() { xdotool search --name "^$title\$" | head -n 1; }
client_width_is() { xwininfo -id "$1" | grep -qx "  Width: $2"; } # X window width
press() { # keys...: one at a time, as typed
    local k
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.15
    done
}

# What the texts program reads of the windows titled $title: "window PID"
# lines, each followed by its controls' "CLASS<TAB>TEXT<TAB>LEFT<TAB>TOP" lines.
window_texts() { wine "$texts_program" "$title" | tr -d '\r'; }
messages_of_pid() { # pid: what that process's window says, in its status line and the bar above the list
    window_texts | awk -F '\t' -v pid="$1" '/^window / {mine = ($0 == "window " pid)} mine && ($1 == "msctls_statusbar32" || $1 == "Static") {print $2}'
}
says() { [[ "$(messages_of_pid "$1")" == *"$2"* ]]; } # pid text
headings_of_pid() { # pid: "LEFT TOP" of the list's headings on the screen (the bar above the list moves them)
    window_texts | awk -F '\t' -v pid="$1" '/^window / {mine = ($0 == "window " pid)} mine && $1 == "SysHeader32" {print $3, $4; exit}'
}
no_longer_says() { ! says "$@"; } # pid text

# The clipboard's text as the selected row's Ctrl+C left it.
clipboard() { xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
row() { # mac ip host: a row as Ctrl+C copies it
    printf '%s\t%s\t255.255.255.0\t198.18.0.1\t%s' "$1" "$2" "$3"
}
copies_after() { # key row: the key moves the selection, Ctrl+C copies that row
    press "$1" ctrl+c
    wait_until 5 clipboard_is "$2"
}

# The simulator's log: the datagrams it heard, in order, as "TYPE FROM TO HEX".
heard() {
    python3 -c '
import json, sys
for line in open(sys.argv[1]):
    d = json.loads(line)
    if "from" in d:
        print(d["type"], d["from"], d["to"], d["hex"])
' "$work/sim.out"
}
query_hex=$(printf '0%.0s' $(seq 86))
queries_heard() { heard | grep -c " $query_hex\$"; }
queries_heard_is() { [ "$(queries_heard)" = "$1" ]; }
set_telegrams_heard() { heard | grep -c '^2 '; }
set_telegrams_heard_is() { [ "$(set_telegrams_heard)" = "$1" ]; }
first_heard_is() { heard | head -n 1 | grep -qx -- "$1"; } # line
heard_line() { heard | grep -qx -- "$1"; } # line
last_heard_is_a_query() { heard | tail -n 1 | grep -q '^0 '; }

# What the set telegram for pump-2 renamed to pump-7 holds, byte for byte:
# type 2, tag 0, host (16 bytes), MAC, IP, mask, gate, configured IP.
expected_set=$(python3 -c '
import ipaddress
host = b"pump-7".ljust(16, b"\0")
mac = bytes.fromhex("02005E300002")
ips = b"".join(ipaddress.IPv4Address(a).packed for a in ("198.18.0.32", "255.255.255.0", "198.18.0.1", "198.18.0.32"))
print((bytes([2, 0, 0, 0, 0]) + host + mac + ips).hex())')

placement_of() { # window class: "x y w h" as stored, each a REG_DWORD, in decimal
    wine reg query "$key\\$1" 2>/dev/null | tr -d '\r' | python3 -c '
import sys
values = {f[0]: int(f[2], 16) for f in (line.split() for line in sys.stdin) if len(f) == 3 and f[1] == "REG_DWORD"}
if sorted(values) == ["h", "w", "x", "y"]:
    print(values["x"], values["y"], values["w"], values["h"])'
}
sort_value() { # "TYPE DATA" of MainFrame's sort value
    wine reg query "$key\\MainFrame" /v sort 2>/dev/null | tr -d '\r' | awk '$1 == "sort" {print $2, $3}'
}
set_placement() { # window class x y w h
    local group=$1 name
    shift
    for name in x y w h; do
        wine reg add "$key\\$group" /v "$name" /t REG_DWORD /d "$1" /f >/dev/null
        shift
    done
}

wait_for_program_end() { # pid seconds: sets $run_status (124 when it did not end)
    if wait_until "$2" process_gone "$1"; then
        wait "$1"
        run_status=$?
    else
        run_status=124
    fi
}

# --- a first start on a machine without stored settings
wine reg delete "HKCU\\Software\\velmor" /f >/dev/null 2>&1
start_program first
check "the main window opens" wait_until 20 window_titled "$title"
check "the start-up query reaches the devices: 43 zero bytes to 255.255.255.255 from the computer" \
    wait_until 10 first_heard_is "0 $PLIM_LAB_PC_ADDR 255.255.255.255 $query_hex"
window=$(main_window)
activate "$window"
check "the top row is the device that answered last" copies_after Down "$(row 02:00:5E:30:00:02 198.18.0.32 pump-2)"
check "... and the one before it comes next" copies_after Down "$(row 02:00:5E:30:00:01 198.18.0.31 press-1)"

# --- the setup window: Enter on pump-2, the host name changed, OK, Yes
press Up Return
check "Enter opens the setup window, titled with the device's host name" wait_until 10 window_titled pump-2
# From OK (which has the focus) back to the list, down to Host, back to the field.
press shift+Tab Down Down Down Down Down shift+Tab End shift+Home
xdotool type --delay 50 pump-7
press Return Tab Tab Return
check "OK asks Update?" wait_until 10 window_titled Setup
press Return
check "Yes sends one set telegram" wait_until 10 set_telegrams_heard_is 1
check "... byte for byte, to 255.255.255.255 from the computer" \
    heard_line "2 $PLIM_LAB_PC_ADDR 255.255.255.255 $expected_set"
check "the setup window closes" wait_until 10 no_window_titled pump-2
check "closing it sends a query" wait_until 10 queries_heard_is 2
check "... after the set telegram" last_heard_is_a_query
activate "$window"
check "the answers to it fill the list again, the device with its new name on top" \
    copies_after Down "$(row 02:00:5E:30:00:02 198.18.0.32 pump-7)"

wmctrl -c "$title"
wait_for_program_end "$run_pid" 15
check "closing the window ends the program with status 0 (was $run_status)" [ "$run_status" = 0 ]
check "the main window's placement is in the registry: the defaults, as REG_DWORD" \
    [ "$(placement_of MainFrame)" = "50 50 350 200" ]
# The setup window opened first in the middle of the main window: as wide,
# and lower by half the menu bar and status line that the main window has
# more.
setup_over_main() {
    local x y w h
    read -r x y w h <<<"$(placement_of PropertyFrame)"
    [ "$w $h" = "350 200" ] && [ "$x" -ge 45 ] && [ "$x" -le 55 ] && [ "$y" -gt 50 ] && [ "$y" -lt 100 ]
}
check "... and the setup window's, at its default size in the middle of the main window ($(placement_of PropertyFrame))" \
    setup_over_main

# --- a stored placement and sort order: the window opens there, lists the
# rows in that order, and writes both back (the order as changed)
set_placement MainFrame 10 120 1240 320
wine reg add "$key\\MainFrame" /v sort /t REG_SZ /d host /f >/dev/null
start_program second
check "the main window opens again" wait_until 20 window_titled "$title"
window=$(main_window)
check "... with the stored client width" client_width_is "$window" 1240
first_pid=$(window_texts | awk '/^window / {print $2; exit}')
activate "$window"
check "... its rows sorted by host name, as stored: press-1 before pump-7" \
    copies_after Down "$(row 02:00:5E:30:00:01 198.18.0.31 press-1)"
# The MAC heading, clicked twice: by MAC, then by MAC descending.
read -r headings_x headings_y <<<"$(headings_of_pid "$first_pid")"
for _ in 1 2; do
    xdotool mousemove $((headings_x + 40)) $((headings_y + 8)) click 1
    sleep 0.5
done
check "clicking the MAC heading twice sorts by MAC descending: pump-7 on top" \
    copies_after Home "$(row 02:00:5E:30:00:02 198.18.0.32 pump-7)"

# --- a second program: the port is taken, by the first (named by its process)
start_program third de_DE.UTF-8
third_run=$run_pid
check "a second program opens its window too" wait_until 20 window_count_is 2
third_pid=$(window_texts | awk -v first="$first_pid" '/^window / && $2 != first {print $2; exit}')
check "the second one says who holds the port, in German" \
    wait_until 10 says "$third_pid" "Kein Empfang: UDP-Port 10999 wird von einem anderen Programm belegt, plim-discoverer.exe (Prozess $first_pid); beenden Sie es und drücken Sie dann F5"
for id in $(xdotool search --name "^$title\$"); do
    [ "$id" = "$window" ] || second_window=$id
done
wmctrl -i -c "$window"
check "the first program ends when its window closes" wait_until 15 window_count_is 1
check "... and has written back the stored placement" [ "$(placement_of MainFrame)" = "10 120 1240 320" ]
check "... and the new sort order beside it, as REG_SZ" [ "$(sort_value)" = "REG_SZ -mac" ]
activate "$second_window"
queries_before=$(queries_heard)
press F5
check "F5 in the second one, now that the port is free: it listens and asks again" \
    wait_until 10 queries_heard_is $((queries_before + 1))
check "... and no longer says that it does not listen" wait_until 10 no_longer_says "$third_pid" "Kein Empfang"
wmctrl -i -c "$second_window"
wait_for_program_end "$third_run" 15
check "the second program ends with status 0 too (was $run_status)" [ "$run_status" = 0 ]

# --- stored placements no display shows (an unplugged monitor, a damaged
# value) and sizes below the window's minimum: the default, written back
for stored in "100 2147483648 0 0" "5000 4000 600 300"; do
    read -r x y w h <<<"$stored"
    set_placement MainFrame "$x" "$y" "$w" "$h"
    start_program "stored-$x"
    check "stored $stored: the main window opens" wait_until 20 window_titled "$title"
    window=$(main_window)
    check "stored $stored: ... at the default client width" client_width_is "$window" 350
    wmctrl -c "$title"
    wait_for_program_end "$run_pid" 15
    check "stored $stored: ... and writes back the default placement" [ "$(placement_of MainFrame)" = "50 50 350 200" ]
done

finish
