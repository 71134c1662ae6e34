#!/bin/bash
# tickwell-cli's bash completion against the program itself: it offers every command and every
# option that `tickwell-cli --help` and each command's --help list, nothing but a value where an
# option takes one, and the commands once the options before them are given.
#   completion_test.sh COMPLETION TICKWELL_CLI
set -u
completion=$1
program=$2
source "$completion"
function=$(complete -p tickwell-cli | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
[ -n "$function" ] || { echo "FAIL: no completion registered for tickwell-cli"; exit 1; }

# What the completion offers for the words given, the last one being completed.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function" tickwell-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort -u
}

# The options of a CLI11 --help's Options section, -x and --name, one a line.
options_of() {
  sed -n '/^Options:$/,/^$/p' | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' '\n' | sort -u
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

commands=$("$program" --help | sed -n '/^Subcommands:$/,/^$/p' | sed -n 's/^  \([a-z]\+\) .*/\1/p' |
  sort -u)
[ -n "$commands" ] || fail "no commands read from $program --help"
[ "$(offered tickwell-cli '')" = "$commands" ] ||
  fail "commands offered: $(offered tickwell-cli '' | xargs); the program's: $(echo $commands)"
# A value is not the command, even when it is spelled as one (a host named scan).
[ "$(offered tickwell-cli --node 1 --lan scan '')" = "$commands" ] ||
  fail "after options with values, the commands are not offered"

check_options() {  # the options of a --help text, offered after the words given
  local missing
  missing=$(comm -23 <(options_of) <(offered "$@" -))
  [ -z "$missing" ] || fail "'$* -' does not offer: $(echo $missing)"
}
check_options tickwell-cli < <("$program" --help)
for command in $commands; do
  check_options tickwell-cli --node 1 "$command" < <("$program" "$command" --help)
  check_options tickwell-cli --node 1 "$command" < <("$program" --help)
done

for option in --node --timeout; do
  [ -z "$(offered tickwell-cli "$option" '')" ] || fail "options or commands offered as $option's value"
done
offered tickwell-cli --lan local | grep -qx localhost || fail "--lan does not offer host names"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/ttyUSB7"
[ "$(offered tickwell-cli --usb "$scratch/tty")" = "$scratch/ttyUSB7" ] ||
  fail "--usb does not offer the device files"
[ "$(offered tickwell-cli --node 1 apply DO1=on:1:1 D | xargs)" = "DO1= DO2= DO3= DO4= DO5=" ] ||
  fail "apply does not offer the SETTINGS words"

[ "$failures" -eq 0 ] && echo "every command and option of $program --help is offered"
exit $((failures > 0))
