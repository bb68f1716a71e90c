#!/bin/sh
# Checks one of the files that the package ships for the desktop, with the
# tool that the desktop itself uses to read it.
#   check_metadata.sh desktop|appstream|man|firewalld|ufw FILE...
# Warnings count as failures: a desktop ignores or mangles such files.
set -u
kind=$1
shift
status=0
for file in "$@"; do
    before=$status
    case "$kind" in
        desktop)
            output=$(desktop-file-validate "$file" 2>&1) || status=1
            # Hints are advice; errors and warnings are not.
            if printf '%s\n' "$output" | grep -Eq ': (error|warning): '; then status=1; fi
            ;;
        appstream)
            output=$(appstreamcli validate --no-net --pedantic "$file" 2>&1) || status=1
            ;;
        man)
            # man's own check: groff warnings, e.g. unknown macros or bad escapes.
            output=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
            [ -z "$output" ] || status=1
            # The page must render a NAME section naming its program.
            name=$(basename "$file" .1)
            MANWIDTH=80 man -l "$file" 2>/dev/null | grep -Eq "^ *$name +- " || { status=1; output="$output
no NAME line for $name"; }
            ;;
        firewalld)
            output=$(python3 - "$file" <<'PY' 2>&1
import sys, xml.etree.ElementTree as tree
service = tree.parse(sys.argv[1]).getroot()
assert service.tag == "service", "root element is not <service>"
assert service.findtext("short"), "no <short> name"
ports = [(p.get("protocol"), p.get("port")) for p in service.findall("port")]
assert ports == [("udp", "10999")], f"ports {ports}, not udp 10999 alone"
PY
) || status=1
            ;;
        ufw)
            output=$(python3 - "$file" <<'PY' 2>&1
import configparser, sys
profile = configparser.ConfigParser()
profile.read_string(open(sys.argv[1]).read())
assert profile.sections() == ["plim-discoverer"], f"sections {profile.sections()}"
entry = profile["plim-discoverer"]
assert entry.get("title") and entry.get("description"), "title or description missing"
assert entry.get("ports") == "10999/udp", f"ports {entry.get('ports')}"
PY
) || status=1
            ;;
        *) echo "check_metadata: unknown kind '$kind'" >&2; exit 2 ;;
    esac
    [ $status -eq $before ] || printf '%s:\n%s\n' "$file" "$output"
done
exit $status
