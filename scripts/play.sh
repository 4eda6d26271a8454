#!/bin/sh
# Installs what is missing, builds the game and starts it. Extra arguments go
# to the game (see ./build/zantrel --help).
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTREL_TESTS=OFF -DZANTREL_BENCH=OFF -DZANTREL_SERVER=OFF
cmake --build build -j"$(nproc)" --target zantrel
exec ./build/zantrel "$@"
