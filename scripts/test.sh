#!/bin/sh
# Installs what is missing, builds everything (game, tests, tools,
# benchmarks) and runs the whole test suite; ends with CTest's summary.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh test
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTREL_TESTS=ON -DZANTREL_BENCH=ON
cmake --build build-test -j"$(nproc)"
cd build-test
ctest --output-on-failure -j"$(nproc)"
