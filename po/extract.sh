#!/bin/sh
# The template of the programs' messages (tickwell-cli's, and the command lines of tickwell and
# tickwell-sim), from the Tr("...") calls of their sources, into $1.
# Run as po/extract.sh po/tickwell-cli.pot after changing a message, then msgmerge ja.po.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# xgettext only warns of a message it cannot take whole (a non-ASCII character is dropped from an
# English text): any word of its is a failure here.
warnings=$(xgettext --language=C++ --keyword=Tr --keyword=Marked --keyword=Wrapped:1 --from-code=UTF-8 \
  --omit-header --add-location=file --sort-by-file --output="$1" cli/*.cpp cli/*.h \
  command_line/*.cpp app/command_line.cpp sim/options.cpp sim/main.cpp 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings" >&2
  exit 1
fi
