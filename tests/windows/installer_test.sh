#!/bin/bash
# The installer under Wine, silent as an administrator's script runs it:
# setup.exe /S puts exactly the staged files (and the uninstaller) into
# Program Files, a Start-menu entry for the window program and the "Apps &
# features" entry in place, and the installed programs run from there;
# uninstall.exe /S takes every file and key away again. As every NSIS
# uninstaller, it runs from a copy of itself in %TEMP% that it has Windows
# delete at the next start: after that (a fresh Wine session), all that is
# left is the copy's empty folder. Wine's netsh accepts the firewall rules
# and keeps none, so they are not checked here.
#   installer_test.sh SETUP.exe STAGE VERSION
set -u
[ $# -eq 3 ] || { echo "usage: $0 SETUP.exe STAGE VERSION" >&2; exit 2; }
setup=$1 stage=$2 version=$3
wine=("$PLIM_SOURCE_DIR/scripts/wine" --prefix "$PLIM_WINE_PREFIX" run --)
drive="$PLIM_WINE_PREFIX/drive_c"
folder="$drive/Program Files/Plim OS Discoverer"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Plim OS Discoverer.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PlimDiscoverer'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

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
[ -f "$shortcut" ] || fail "no Start-menu entry"
grep -qa 'plim-discoverer\.exe' "$shortcut" 2>/dev/null || fail "the Start-menu entry does not start plim-discoverer.exe"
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

# The run waits until every process of the prefix has ended, the
# uninstaller's copy too; the next session starts as Windows after a restart.
"${wine[@]}" "$folder/uninstall.exe" /S || fail "uninstall.exe /S ended with status $?"
"${wine[@]}" wine reg query 'HKLM\Software' >/dev/null
snapshot after

[ ! -e "$folder" ] || fail "$folder is still there"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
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
