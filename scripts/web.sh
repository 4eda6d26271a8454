#!/bin/sh
# The web build (WebAssembly): installs what is missing, builds SDL2 and its
# libraries from Debian's source packages, the game with Emscripten, and puts
# the whole site in build-web/site (the page, its script, the wasm, the
# data, the manifest, its icons and the service worker). Copy that folder to
# any static web host; nothing else is needed.
#   sh scripts/web.sh              build
#   sh scripts/web.sh serve [PORT] serve build-web/site on http://127.0.0.1:PORT/ (default 8631)
set -eu
cd "$(dirname "$0")/.."
SITE=build-web/site
case "${1:-build}" in
  serve) exec python3 dist/web/serve.py "$SITE" "${2:-8631}" ;;
  build) ;;
  *) echo "usage: sh scripts/web.sh [build | serve [PORT]]" >&2; exit 2 ;;
esac
t0=$(date +%s)
sh scripts/deps.sh web
JOBS="${JOBS:-$(nproc)}"
export JOBS
# Emscripten's own tools need Debian's Node.js modules (acorn, terser), which
# a Node.js from elsewhere does not look for by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
sh scripts/web-libs.sh
emcmake cmake -S . -B build-web/cmake -DCMAKE_BUILD_TYPE=Release -DZANTREL_TESTS=OFF -DZANTREL_BENCH=OFF >/dev/null
cmake --build build-web/cmake -j"$JOBS"

rm -rf "$SITE"
mkdir -p "$SITE/icons"
cp dist/web/index.html dist/web/zantrel-page.js dist/web/manifest.webmanifest \
   build-web/cmake/zantrel.js build-web/cmake/zantrel.wasm build-web/cmake/zantrel.data "$SITE/"
node build-web/cmake/zantrel_paint.js icons build-web/icons
for size in 256 512; do
  cp "build-web/icons/hicolor/${size}x${size}/apps/zantrel.png" "$SITE/icons/zantrel-$size.png"
done
# The service worker caches exactly these files under a name made of their
# contents, so a new build replaces the old copy on the next start.
files=$(cd "$SITE" && find . -type f | sed 's#^\./##' | sort)
version=$(cd "$SITE" && cat $files | sha256sum | cut -c1-16)
list="'./'"
for f in $files; do list="$list, '$f'"; done
sed -e "s#@ZANTREL_WEB_VERSION@#$version#" -e "s#@ZANTREL_WEB_FILES@#$list#" dist/web/sw.js > "$SITE/sw.js"

raw=$(find "$SITE" -type f -exec cat {} + | wc -c)
gz=$(find "$SITE" -type f -exec gzip -9c {} + | wc -c)
echo "web: $SITE built in $(( $(date +%s) - t0 )) s: $raw bytes, $gz gzip-compressed (version $version)"
echo "web: sh scripts/web.sh serve  then open http://127.0.0.1:8631/"
