#!/bin/bash
# scripts/wxmsw takes a cached build of wxMSW only when it is whole: a copy
# of the real cache entry is accepted (the entry does not depend on where it
# lies), and each kind of damage a killed build or a broken disk leaves is
# refused, so that the next build replaces it. --check builds nothing: this
# takes seconds, not a build's minutes. The real entry is only read.
#   wxmsw_cache_test.sh scripts/wxmsw PREFIX
set -u
[ $# -eq 2 ] || { echo "usage: $0 scripts/wxmsw PREFIX" >&2; exit 2; }
script=$1 prefix=$2
name=$(basename "$prefix")
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
entry="$cache/$name"

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

while IFS='|' read -r damage how; do
    rm -rf "$entry"
    cp -a "$prefix" "$entry"
    # Damage done to the copy must stay in the copy.
    while read -r link; do
        case "$(readlink -f "$link")" in
            "$entry"/*) ;;
            *) fail "$link points out of the cache entry"; exit 1 ;;
        esac
    done < <(find "$entry" -type l)
    (cd "$entry" && eval "$how") || { fail "could not damage the copy: $how"; continue; }
    found=$(PLIM_CACHE_DIR=$cache "$script" --check 2>&1)
    status=$?
    if [ "$damage" = "none" ]; then
        [ $status -eq 0 ] && [ "$found" = "$entry" ] || fail "a whole build was not taken ($status: $found)"
    elif [ $status -eq 0 ]; then
        fail "taken although $damage"
    fi
done <<'CASES'
none|true
the stamp is missing (the build never finished)|rm .plim-complete
the stamp is of another key|echo 0123456789ab >.plim-complete
a library is cut short|truncate -s 4096 lib/libwx_mswu_core-*.a
a library is missing|rm lib/libwx_baseu-*.a
the setup header is missing|rm lib/wx/include/*/wx/setup.h
wx-config is missing|rm bin/wx-config
wx-config fails|rm bin/wx-config && printf '#!/bin/sh\nexit 1\n' >bin/wx-config && chmod +x bin/wx-config
the library's catalogue is missing|rm share/locale/de/LC_MESSAGES/wxstd.mo
CASES

PLIM_CACHE_DIR=$(dirname "$prefix") "$script" --check >/dev/null || fail "the real cache entry is no longer whole"
[ $failures -eq 0 ] || exit 1
echo "whole builds taken, damaged ones refused"
