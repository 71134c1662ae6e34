#!/bin/sh
# Every message of the sources has its Japanese entry, and the template is the sources' own:
# a message added, changed or left out of ja.po fails here.
set -eu
po=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$po/extract.sh" "$work/fresh.pot"
if ! cmp -s "$work/fresh.pot" "$po/tickwell-cli.pot"; then
  echo "po/tickwell-cli.pot is not the sources' template: run po/extract.sh po/tickwell-cli.pot" >&2
  diff "$po/tickwell-cli.pot" "$work/fresh.pot" >&2 || true
  exit 1
fi
msgmerge --quiet --no-fuzzy-matching --output-file="$work/merged.po" "$po/ja.po" "$work/fresh.pot"
stats=$(LC_ALL=C msgfmt --check --statistics --output-file=/dev/null "$work/merged.po" 2>&1)
echo "$stats"
case "$stats" in
  *untranslated* | *fuzzy*) exit 1 ;;
esac
