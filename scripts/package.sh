#!/bin/sh
# Builds the Debian package of the game (build-pkg/zantrel_<version>_amd64.deb)
# on a fresh Debian 12, installing what building and packaging need: the
# game's own build dependencies, dpkg-dev for the library dependencies and
# `file`, which cpack uses to find what to strip. With "check" it also runs
# lintian and appstreamcli on the result.
#   sh scripts/package.sh [check]
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh package
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTREL_TESTS=OFF -DZANTREL_BENCH=OFF
cmake --build build-pkg -j"$(nproc)"
(cd build-pkg && cpack)
deb=$(ls build-pkg/zantrel_*_amd64.deb)
echo "package: $deb"
if [ "${1:-}" = "check" ]; then
  lintian --pedantic --fail-on error,warning "$deb"
  appstreamcli validate --no-net dist/linux/com.zantrel.game.metainfo.xml
  desktop-file-validate dist/linux/com.zantrel.game.desktop
fi
