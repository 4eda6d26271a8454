#!/bin/sh
# Builds SDL2, SDL2_ttf (with FreeType and HarfBuzz), SDL2_mixer and
# SDL2_image for WebAssembly from Debian's own source packages, so the web
# build draws text with the same shaping and rasterising code as the desktop
# one and nothing is fetched at build time. Sources come from `apt-get source`
# (a deb-src line is added when missing) into a cache outside the tree;
# builds and the installed prefix go to build-web/third_party. Each library
# is built once (a stamp file marks it done).
#   sh scripts/web-libs.sh            build what is missing
# Environment: ZANTREL_SRC_CACHE (default ~/.cache/zantrel-src), JOBS.
set -eu
cd "$(dirname "$0")/.."
ROOT=$PWD
TP="$ROOT/build-web/third_party"
PREFIX="$TP/prefix"
CACHE="${ZANTREL_SRC_CACHE:-$HOME/.cache/zantrel-src}"
JOBS="${JOBS:-$(nproc)}"
# Debian 12's versions: the desktop build links the same ones.
PKGS="libsdl2 libsdl2-ttf libsdl2-mixer libsdl2-image freetype harfbuzz"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else echo "web-libs: needs root for: $*" >&2; exit 1
  fi
}

fetch_sources() {
  mkdir -p "$CACHE"
  need=""
  for p in $PKGS; do ls "$CACHE/${p}_"*.dsc >/dev/null 2>&1 || need="$need $p"; done
  [ -z "$need" ] && return 0
  list=/etc/apt/sources.list.d/zantrel-src.list
  if ! grep -rqs "^deb-src .*debian.org/debian bookworm main" /etc/apt/sources.list /etc/apt/sources.list.d/ \
     && ! grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/; then
    echo "web-libs: adding Debian's source packages to $list"
    printf '%s\n' "# Debian's source packages (apt-get source), for the cross builds of SDL." \
      "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
      "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main" \
      "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main" \
      > /tmp/zantrel-src.list.$$
    as_root cp /tmp/zantrel-src.list.$$ "$list"
    rm -f /tmp/zantrel-src.list.$$
  fi
  # The lock may be held by another apt run for a while: wait for it.
  i=0
  until as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq; do
    i=$((i + 1)); [ $i -ge 20 ] && exit 1; sleep 15
  done
  (cd "$CACHE" && apt-get source --download-only $need)
}

# unpack PACKAGE -> prints the unpacked folder
unpack() {
  dsc=$(ls "$CACHE/${1}_"*.dsc | head -n 1)
  mkdir -p "$TP/src"
  dir="$TP/src/$1"
  if [ ! -d "$dir" ]; then
    tmp="$TP/src/.unpack-$1"
    rm -rf "$tmp"; mkdir -p "$tmp"
    (cd "$tmp" && dpkg-source --no-check -x "$dsc" out >/dev/null)
    mv "$tmp/out" "$dir"; rm -rf "$tmp"
  fi
  echo "$dir"
}

# build NAME PACKAGE [cmake options...]
build() {
  name=$1; pkg=$2; shift 2
  [ -f "$TP/stamp-$name" ] && return 0
  src=$(unpack "$pkg")
  echo "web-libs: building $name"
  t0=$(date +%s)
  emcmake cmake -S "$src" -B "$TP/b/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@" > "$TP/log-$name.txt" 2>&1 \
    && cmake --build "$TP/b/$name" -j"$JOBS" >> "$TP/log-$name.txt" 2>&1 \
    && cmake --install "$TP/b/$name" >> "$TP/log-$name.txt" 2>&1 \
    || { tail -n 30 "$TP/log-$name.txt" >&2; echo "web-libs: $name failed (log: $TP/log-$name.txt)" >&2; exit 1; }
  echo "web-libs: $name built in $(( $(date +%s) - t0 )) s"
  touch "$TP/stamp-$name"
}

fetch_sources
mkdir -p "$PREFIX"
# No threads: the browser build runs on the page's one thread (no
# SharedArrayBuffer, so any static host serves it).
build sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
build freetype freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build harfbuzz harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF \
  -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_TESTS=OFF \
  -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2" -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a"
build sdl2_ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF \
  -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2" \
  -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a" -Dharfbuzz_DIR="$PREFIX/lib/cmake/harfbuzz" \
  -Dharfbuzz_INCLUDE_DIR="$PREFIX/include/harfbuzz" -Dharfbuzz_LIBRARY="$PREFIX/lib/libharfbuzz.a"
# The game synthesises its sounds as WAV: no decoders.
build sdl2_mixer libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"
# PNG through the bundled stb_image and miniz (screenshots): no libpng.
build sdl2_image libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_PNG=ON -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"
# nlohmann-json is header-only: Debian's own header, in a folder of its own.
mkdir -p "$PREFIX/json"
ln -sfn /usr/include/nlohmann "$PREFIX/json/nlohmann"
echo "web-libs: all libraries in $PREFIX"
