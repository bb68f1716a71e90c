#!/bin/sh
# Runs a test program of the Windows build from a folder laid out as the zip
# is: the program beside the staged translations (LANG/LC_MESSAGES).
#   wx_resources_test.sh TEST.exe STAGE
set -eu
[ $# -eq 2 ] || { echo "usage: $0 TEST.exe STAGE" >&2; exit 2; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$1" "$folder/"
for language in "$2"/*/LC_MESSAGES; do
    cp -r "$(dirname "$language")" "$folder/"
done
"$PLIM_SOURCE_DIR/scripts/wine" --prefix "$PLIM_WINE_PREFIX" run -- "$folder/$(basename "$1")"
