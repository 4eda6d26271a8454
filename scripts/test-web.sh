#!/bin/sh
# The web build's tests in Debian's Chromium (headless): builds the web
# build (scripts/web.sh) and the desktop game beside it, then runs
# tests/web/test_web.py, which names each part as it goes:
#   (a) every replay's dump and trace equal to the desktop build's
#   (b) screenshots at a phone's and a desktop's viewport beside the desktop build's
#   (c) touch alone from the title through level one's win
#   (d) a save written, the page reloaded, the save read back
#   (e) an offline start from the service worker
#   (f) the figures (sizes, start-up, frame times, dropped frames)
#   (g) a level pausing itself when the page is hidden, resumed by touch
# Environment: ZANTREL_NATIVE=PATH uses that desktop build instead of building one.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh web-test
sh scripts/web.sh
native="${ZANTREL_NATIVE:-}"
if [ -z "$native" ]; then
  sh scripts/deps.sh play
  cmake -S . -B build-web/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTREL_TESTS=OFF -DZANTREL_BENCH=OFF >/dev/null
  cmake --build build-web/native -j"$(nproc)" --target zantrel
  native=build-web/native/zantrel
fi
python3 tests/web/test_web.py "$native" ${ZANTREL_WEB_PARTS:+--only "$ZANTREL_WEB_PARTS"}
