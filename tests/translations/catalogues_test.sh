#!/bin/bash
# The committed message template holds exactly the texts the sources mark,
# and every language's catalogue translates each of them (nothing missing,
# nothing fuzzy, formats matching). After changing a text: make translations,
# then translate what it marks.
# Usage: catalogues_test.sh SOURCE_DIR VERSION MAINTAINER LANGUAGE...
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

source_dir=$1 version=$2 maintainer=$3
shift 3
make_work_dir
po="$source_dir/po"
fresh="$work/fresh.pot"

check "the template can be made from the sources" "$po/make-pot" "$source_dir" "$version" "$maintainer" "$fresh"
check "the committed template has every text the sources mark (else: make translations)" \
    msgcmp --use-untranslated "$po/plim-discoverer.pot" "$fresh"
check "... and none they no longer mark" msgcmp --use-untranslated "$fresh" "$po/plim-discoverer.pot"
for language in "$@"; do
    check "$language: every text translated, none fuzzy" msgcmp "$po/$language.po" "$fresh"
    check "$language: formats and header check out" msgfmt --check -o /dev/null "$po/$language.po"
done
finish
