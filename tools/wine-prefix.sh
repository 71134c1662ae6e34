#!/bin/sh
# Makes a fresh Wine prefix at PREFIX for the Windows programs of the build: 64-bit, without the
# Mono and Gecko installers, with the font and window settings that the Windows program needs.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 PREFIX" >&2; exit 2; }
prefix=$1
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The server of an earlier run still holds the old prefix for a few seconds.
[ -d "$prefix" ] && wineserver -k 2>/dev/null || true
rm -rf "$prefix"
mkdir -p "$prefix"
wine=wine
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
# Its output, a 32-bit helper that a 64-bit prefix lacks and word of the new configuration, is
# shown only when the start-up fails.
if ! "$wine" wineboot -i >"$prefix.boot.log" 2>&1; then
  cat "$prefix.boot.log" >&2
  exit 1
fi
rm -f "$prefix.boot.log"
# The dialog's Japanese font, and windows without the window manager's frame.
"$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
  /v 'MS UI Gothic' /t REG_SZ /d IPAPGothic /f >/dev/null
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null
# The prefix is written back when its server ends. The next one serves the runs that follow,
# with its output out of theirs: it prints its objects when a serial port that it took as its
# terminal hangs up, as the simulator's pty does at the end of a COM port test.
wineserver -w
wineserver -p10 </dev/null >/dev/null 2>&1
# The prefix's services start with its first program; started here, they are running when the
# tests come.
"$wine" cmd /c exit 0
