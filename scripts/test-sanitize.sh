#!/bin/sh
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it, then with ThreadSanitizer the tests labelled "threads" (the
# ones that run code on threads of their own: background saves, sound
# synthesis, sprites painted ahead); any report fails the run. Expects scripts/deps.sh to have run.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh test
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZANTREL_SANITIZE=ON -DZANTREL_BENCH=OFF
cmake --build build-sanitize -j"$(nproc)"
(cd build-sanitize &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/../tests/lsan.supp":print_suppressions=0 \
  ctest --output-on-failure -j"$(nproc)")
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DZANTREL_SANITIZE_THREAD=ON -DZANTREL_BENCH=OFF
cmake --build build-tsan -j"$(nproc)"
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions="$PWD/../tests/tsan.supp" ctest --output-on-failure -j"$(nproc)" -L threads)
