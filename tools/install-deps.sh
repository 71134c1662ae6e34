#!/bin/sh
# Installs the Debian packages that building, packaging and testing Tickwell need, the Windows
# build with mingw-w64 and its test runs under Wine among them, help2man for the man pages and
# locales for the Japanese locale they are made in, the validators of the Debian package and
# msitools with its wixl for the MSI package, when any is missing;
# with the argument "fuzz", also clang and its libFuzzer, which only the fuzz build needs.
set -eu

packages="cmake g++ make pkg-config libgtest-dev libudev-dev libwxgtk3.2-dev libgtk-3-dev
  fonts-ipafont-gothic xvfb xauth xdotool imagemagick dbus at-spi2-core python3 python3-gi
  gir1.2-atspi-2.0 python3-xlib strace gdb libcli11-dev nlohmann-json3-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 googletest
  help2man locales dpkg-dev file lintian desktop-file-utils appstream man-db msitools wixl gettext"
fuzz_packages="clang libclang-rt-dev"
if [ "${1:-}" = fuzz ]; then
  packages="$packages $fuzz_packages"
fi

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages:$missing" >&2
  echo "Install them with: sudo apt-get install$missing" >&2
  exit 1
fi
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
