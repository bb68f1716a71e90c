#!/bin/bash
# The installer under Wine, silent as an administrator's script runs it:
# setup.exe /S puts exactly the staged files (and the uninstaller) into
# Program Files, a Start-menu folder with entries for the window program and
# its manual, and the "Apps & features" entry in place, and the installed
# programs run from there; uninstall.exe /S takes every file and key away
# again, but not while one of the programs runs. As every NSIS uninstaller,
# it runs from a copy of itself in %TEMP% that it has Windows delete at the
# next start: after that (a fresh Wine session), all that is left is the
# copy's empty folder. Wine's netsh accepts firewall rules and keeps none:
# a stand-in in the prefix notes what the installer and the uninstaller ask
# of it, which must be rules of their own names for the installed programs,
# added and deleted with the program's path, so that a rule a user made for
# a copy of his own is never touched.
#   installer_test.sh SETUP.exe STAGE VERSION NETSH_RECORDER.exe
set -u
[ $# -eq 4 ] || { echo "usage: $0 SETUP.exe STAGE VERSION NETSH_RECORDER.exe" >&2; exit 2; }
setup=$1 stage=$2 version=$3 recorder=$4
# The installer speaks English, as a system in that language has it.
export LANG=C.UTF-8
wine=("$PLIM_SOURCE_DIR/scripts/wine" --prefix "$PLIM_WINE_PREFIX" run --)
drive="$PLIM_WINE_PREFIX/drive_c"
folder="$drive/Program Files/Plim OS Discoverer"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Plim OS Discoverer"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PlimDiscoverer'
work=$(mktemp -d)
netsh="$drive/windows/system32/netsh.exe"
cp "$netsh" "$work/netsh.exe.wine"
trap 'cp "$work/netsh.exe.wine" "$netsh"; rm -rf "$work"' EXIT

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The stand-in netsh, in the prefix's system32 over Wine's own.
cp "$recorder" "$netsh"
export PLIM_WINE_DLL_OVERRIDES="netsh.exe=n"
netsh_log="$work/netsh.log"
export PLIM_NETSH_LOG="Z:${netsh_log//\//\\}"
asked_netsh() { tr -d '\r' <"$netsh_log" 2>/dev/null; }
# A shortcut's target, as its file holds it (in UTF-16 or in the ANSI code page).
leads_to() { # shortcut target
    python3 -c '
import sys
data, target = open(sys.argv[1], "rb").read(), sys.argv[2]
sys.exit(0 if target.encode("utf-16-le") in data or target.encode("latin-1") in data else 1)' "$1" "$2" 2>/dev/null
}

# The prefix's files and registry, without Wine's own bookkeeping: key
# timestamps, and the devices (display, network cards) it records anew as
# each session starts.
snapshot() { # name
    (cd "$drive" && find . | sort) >"$work/$1.files"
    for hive in system user; do
        awk '/^\[/ { wine = /^\[System\\\\CurrentControlSet\\\\(Enum|Control\\\\Class|Control\\\\DeviceClasses)\\\\/ ||
                           /^\[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\NetworkCards/ }
             !wine && !/^#time=/ { sub(/\] [0-9]+$/, "]"); print }' \
            "$PLIM_WINE_PREFIX/$hive.reg" >"$work/$1.$hive.reg"
    done
}

# A new prefix finishes setting itself up in its first sessions: let it do
# so before the first snapshot.
"${wine[@]}" wine reg query 'HKLM\Software' >/dev/null
snapshot before
"${wine[@]}" "$setup" /S || fail "setup.exe /S ended with status $?"

(cd "$stage" && find . -type f | sort) >"$work/staged"
if [ -d "$folder" ]; then
    (cd "$folder" && find . -type f ! -path ./uninstall.exe | sort) >"$work/installed"
    diff -u "$work/staged" "$work/installed" || fail "the installed files are not the staged ones"
    while read -r file; do
        cmp -s "$stage/$file" "$folder/$file" || fail "$file differs from the staged one"
    done <"$work/staged"
    [ -f "$folder/uninstall.exe" ] || fail "no uninstall.exe"
else
    fail "nothing installed in $folder"
fi
program_entry="$menu/Plim OS Discoverer.lnk"
manual_entry="$menu/Plim OS Discoverer manual.lnk"
[ -f "$program_entry" ] || fail "no Start-menu entry for the program"
leads_to "$program_entry" 'C:\Program Files\Plim OS Discoverer\plim-discoverer.exe' ||
    fail "the Start-menu entry does not start plim-discoverer.exe"
[ -f "$manual_entry" ] || fail "no Start-menu entry for the manual"
leads_to "$manual_entry" 'C:\Program Files\Plim OS Discoverer\manual\en\manual.html' ||
    fail "the manual's Start-menu entry does not open the English manual"
[ "$(find "$menu/.." -maxdepth 1 -name 'Plim*' | wc -l)" = 1 ] || fail "Start-menu entries outside the folder: $(ls "$menu/..")"

# The firewall rules: added for the installed programs, under names of the
# installer's own; anything deleted, deleted with the program's path.
installed_exe='C:\Program Files\Plim OS Discoverer'
rules=$(asked_netsh)
for rule in 'Plim/OS Discoverer (installed)|plim-discoverer.exe' 'Plim/OS Discoverer command line (installed)|plim-discover.exe'; do
    name=${rule%|*} exe=${rule#*|}
    grep -qF "add rule name=\"$name\" dir=in action=allow program=\"$installed_exe\\$exe\" protocol=UDP localport=10999 profile=private,domain" <<<"$rules" ||
        fail "setup.exe adds no firewall rule \"$name\" for $exe: $rules"
done
grep -q 'add rule name="Plim/OS Discoverer"' <<<"$rules" && fail "setup.exe adds a rule of the name a user gives his own"
by_name_only=$(grep 'delete rule' <<<"$rules" | grep -vF "program=\"$installed_exe\\plim-discover")
[ -z "$by_name_only" ] || fail "setup.exe deletes firewall rules by name alone: $by_name_only"
rm -f "$netsh_log"

installed_version=$("${wine[@]}" "$folder/plim-discover.exe" --version 2>&1)
[ "$installed_version" = "plim-discover $version" ] || fail "the installed plim-discover.exe says '$installed_version'"
installed_help=$("${wine[@]}" "$folder/plim-discoverer.exe" --help 2>&1)
grep -q -- '--verbose' <<<"$installed_help" || fail "the installed plim-discoverer.exe --help says '$installed_help'"

entry=$("${wine[@]}" wine reg query "$key" 2>&1 | tr -d '\r')
expect_value() { # name value
    grep -qxF "    $1    REG_SZ    $2" <<<"$entry" || fail "Uninstall entry: $1 is not '$2'"
}
expect_value DisplayName "Plim/OS Discoverer"
expect_value DisplayVersion "$version"
expect_value Publisher "Velmor"
expect_value InstallLocation 'C:\Program Files\Plim OS Discoverer'
expect_value UninstallString '"C:\Program Files\Plim OS Discoverer\uninstall.exe"'
expect_value QuietUninstallString '"C:\Program Files\Plim OS Discoverer\uninstall.exe" /S'

# Not while a program runs: plim-discover.exe in a script, say.
# shellcheck disable=SC2016  # the arguments of sh -c
"${wine[@]}" sh -c '
    wine "$1/plim-discover.exe" list --timeout 12 >/dev/null 2>&1 &
    sleep 4
    wine "$1/uninstall.exe" /S' sh "$folder"
for file in plim-discover.exe plim-discoverer.exe uninstall.exe; do
    [ -f "$folder/$file" ] || fail "uninstall.exe /S removed $file while plim-discover.exe ran"
done
[ -f "$program_entry" ] || fail "uninstall.exe /S removed the Start-menu entry while plim-discover.exe ran"
[ -z "$(asked_netsh)" ] || fail "uninstall.exe /S deleted firewall rules while plim-discover.exe ran: $(asked_netsh)"

# The run waits until every process of the prefix has ended, the
# uninstaller's copy too; the next session starts as Windows after a restart.
"${wine[@]}" "$folder/uninstall.exe" /S || fail "uninstall.exe /S ended with status $?"
"${wine[@]}" wine reg query 'HKLM\Software' >/dev/null
snapshot after

[ ! -e "$folder" ] || fail "$folder is still there"
[ ! -e "$menu" ] || fail "the Start-menu folder is still there: $(ls "$menu")"
rules=$(asked_netsh)
for rule in 'Plim/OS Discoverer (installed)|plim-discoverer.exe' 'Plim/OS Discoverer command line (installed)|plim-discover.exe'; do
    name=${rule%|*} exe=${rule#*|}
    grep -qF "delete rule name=\"$name\" program=\"$installed_exe\\$exe\"" <<<"$rules" ||
        fail "uninstall.exe deletes no firewall rule \"$name\" of $exe: $rules"
done
by_name_only=$(grep 'delete rule' <<<"$rules" | grep -vF "program=\"$installed_exe\\plim-discover")
[ -z "$by_name_only" ] || fail "uninstall.exe deletes firewall rules by name alone: $by_name_only"
while read -r path; do
    case "$path" in
        '') ;;
        ./users/*/Temp/~nsu*.tmp) [ -z "$(ls -A "$drive/$path")" ] || fail "left behind: $path and what is in it" ;;
        *) fail "left behind: $path" ;;
    esac
done < <(comm -13 "$work/before.files" "$work/after.files")
gone=$(comm -23 "$work/before.files" "$work/after.files")
[ -z "$gone" ] || fail "the uninstaller removed what it had not installed: $gone"
for hive in system user; do
    changes=$(diff "$work/before.$hive.reg" "$work/after.$hive.reg" | grep '^[<>]')
    [ -z "$changes" ] || fail "the $hive registry differs after uninstalling: $changes"
done

[ $failures -eq 0 ] || exit 1
echo "installed and uninstalled cleanly"
