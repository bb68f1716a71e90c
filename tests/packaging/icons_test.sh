#!/bin/sh
# The shipped hicolor icons are those that resources/icons/make-icons draws
# from the program's own image and its drawings for larger sizes: redraw
# them and compare pixel by pixel. The large ones are drawn for their size,
# in full colour, not the 16-colour image blown up.
# Needs ImageMagick and rsvg-convert (librsvg2-bin).
#   icons_test.sh SOURCE_DIR
set -u
source_dir=$1
shipped="$source_dir/resources/icons/hicolor"
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
"$source_dir/resources/icons/make-icons" "$fresh" || exit 1

status=0
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
    png="$size/apps/plim-discoverer.png"
    # compare prints the number of differing pixels on stderr.
    differing=$(compare -metric AE "$shipped/$png" "$fresh/$png" /dev/null 2>&1)
    if [ "$differing" != 0 ]; then
        echo "FAILED: $png differs from a fresh drawing: $differing"
        status=1
    fi
done
cmp -s "$shipped/scalable/apps/plim-discoverer.svg" "$fresh/scalable/apps/plim-discoverer.svg" ||
    { echo "FAILED: the SVG differs from a fresh drawing"; status=1; }
# The 32x32 icon is the program's image itself.
differing=$(compare -metric AE "$source_dir/resources/plimdisc.xpm" "$shipped/32x32/apps/plim-discoverer.png" /dev/null 2>&1)
[ "$differing" = 0 ] || { echo "FAILED: the 32x32 icon is not the program's image: $differing"; status=1; }
# The SVG, drawn by the desktop's own renderer at 32x32, is that image too.
rsvg-convert -w 32 -h 32 "$shipped/scalable/apps/plim-discoverer.svg" -o "$fresh/svg32.png" || exit 1
differing=$(compare -metric AE "$source_dir/resources/plimdisc.xpm" "$fresh/svg32.png" /dev/null 2>&1)
[ "$differing" = 0 ] || { echo "FAILED: the SVG drawn at 32x32 is not the program's image: $differing"; status=1; }
for size in 48x48 256x256; do
    colours=$(identify -format %k "$shipped/$size/apps/plim-discoverer.png")
    [ "$colours" -ge 64 ] || { echo "FAILED: the $size icon has $colours colours: a blow-up of the 16-colour image?"; status=1; }
done
[ $status -eq 0 ] && echo "the icons match plimdisc.xpm and its drawings"
exit $status
