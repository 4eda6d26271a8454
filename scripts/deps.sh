#!/bin/sh
# Installs the Debian 12 packages Zantrel needs to build, play and test,
# as root or through sudo. Does nothing when they are all present.
set -eu
PKGS="build-essential cmake pkg-config ccache libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
libsdl2-image-dev nlohmann-json3-dev googletest libgtest-dev libbenchmark-dev libpixman-1-dev fonts-dejavu-core"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
