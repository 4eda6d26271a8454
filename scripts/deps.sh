#!/bin/sh
# Installs the Debian 12 packages Zantrel needs, as root or through sudo.
# Does nothing when they are all present.
#   sh scripts/deps.sh play   what building and playing the game needs
#   sh scripts/deps.sh test   that, and the test and benchmark libraries
#   sh scripts/deps.sh web    what the web build needs (scripts/web.sh)
#   sh scripts/deps.sh web-test  that, and the browser its tests run in
#   sh scripts/deps.sh package  what building and checking the Debian package needs
#   sh scripts/deps.sh windows | windows-test   the Windows build, and its tests
set -eu
# The game's ONLINE LEVELS screen talks HTTP through cpp-httplib.
PLAY="build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
libsdl2-image-dev nlohmann-json3-dev fonts-dejavu-core fonts-dejavu-extra libcpp-httplib-dev"
# ccache only speeds up rebuilds (CMake uses it when present): not for playing.
# The level server (built by default beside the game), and its tests' private PostgreSQL.
SERVER_BUILD="libcpp-httplib-dev libsqlite3-dev libpqxx-dev"
SERVER="$SERVER_BUILD postgresql"
# Tiled runs the test of the project's Tiled extension; Xvfb and Python
# give the benchmarks' window rows and scripts/present-timing.py a display.
TEST="googletest libgtest-dev libbenchmark-dev libpixman-1-dev ccache tiled xvfb xauth python3 $SERVER"
# The Debian package: cpack's strip step needs file, its library
# dependencies dpkg-shlibdeps; lintian, appstreamcli and desktop-file-validate check it.
PACKAGE="file dpkg-dev lintian appstream desktop-file-utils"
# The web build: Emscripten (with clang, lld, binaryen, Node.js), the tools
# that unpack Debian's source packages of SDL, and the fonts it packages.
WEB="emscripten binaryen clang lld nodejs cmake make dpkg-dev xz-utils python3 nlohmann-json3-dev
fonts-dejavu-core fonts-dejavu-extra"
# Its tests, in Debian's Chromium.
WEB_TEST="chromium"
# The Windows build (scripts/windows.sh): the cross compiler, apt-get
# source's unpacker, zip; the game's own build for the painter of its icon.
WINDOWS="g++-mingw-w64-x86-64-posix mingw-w64 dpkg-dev zip"
# Its tests (scripts/test-windows.sh): Wine, and a virtual display for the window.
WINDOWS_TEST="wine wine64 xvfb xdotool x11-apps"
case "${1:-test}" in
  play) PKGS="$PLAY" ;;
  test) PKGS="$PLAY $TEST" ;;
  package) PKGS="$PLAY $PACKAGE $SERVER_BUILD" ;;
  web) PKGS="$WEB" ;;
  web-test) PKGS="$WEB $WEB_TEST" ;;
  windows) PKGS="$PLAY $WINDOWS" ;;
  windows-test) PKGS="$PLAY $WINDOWS $WINDOWS_TEST" ;;
  *) echo "usage: sh scripts/deps.sh play|test|package|web|web-test|windows|windows-test" >&2; exit 2 ;;
esac
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  AS_ROOT=""
elif command -v sudo >/dev/null 2>&1; then
  AS_ROOT="sudo"
else
  echo "Missing packages and no sudo: as root, run  apt-get update && apt-get install -y$missing  then run this again." >&2
  exit 1
fi
echo "Installing:$missing"
# env carries the non-interactive front end through sudo, which drops it.
$AS_ROOT env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$AS_ROOT env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
