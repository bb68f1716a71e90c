#!/bin/sh
# A man page names every option that its program's --help lists, so that the
# two cannot drift apart. (--help exits before any socket is opened.)
#   man_options_test.sh MAN_PAGE PROGRAM
set -u
page=$1
program=$2
help=$("$program" --help) || { echo "FAILED: $program --help"; exit 1; }
# The page's text with roff's escaped hyphens made plain.
text=$(sed 's/\\-/-/g' "$page")
status=0
for option in $(printf '%s\n' "$help" | grep -oE '(^|[ [,|])--[a-z][a-z-]*' | sed 's/^[ [,|]*//' | sort -u); do
    case "$text" in
        *"$option"*) ;;
        *) echo "FAILED: $page does not mention $option"; status=1 ;;
    esac
done
[ $status -eq 0 ] && echo "$page names every option of $(basename "$program") --help"
exit $status
