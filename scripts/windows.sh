#!/bin/sh
# Builds the game for 64-bit Windows on Debian 12 with Debian's packages only:
#   build-win/zantrel-<version>-windows-x64.zip
# (zantrel.exe, its data and fonts, the licences, a README for players).
# Installs what is missing (as root or through sudo), adds Debian's source
# archive to apt when it is not there yet, fetches the SDL sources with
# apt-get source into build-win/third_party and cross-builds them there once.
set -eu
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$ROOT/build-win
SRC=$OUT/third_party
PREFIX=$OUT/prefix
TOOLCHAIN=$ROOT/dist/windows/mingw-w64-x86_64.cmake
JOBS=${JOBS:-$(nproc)}
VERSION=$(sed -n 's/^project(zantrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
NAME=zantrel-$VERSION-windows-x64

sh scripts/deps.sh windows
if [ "$(id -u)" -eq 0 ]; then AS_ROOT=""; else AS_ROOT="sudo"; fi

# Debian's source packages: apt's own Debian entries again as deb-src, with
# the same options (a second entry for the same archive must agree on them).
if [ -z "$(apt-cache showsrc libsdl2 2>/dev/null | head -n1)" ]; then
  echo "Adding Debian's source archive to apt (/etc/apt/sources.list.d/zantrel-src.*)"
  lines=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    grep -E '^deb [^#]*debian' | sed 's/^deb /deb-src /' || true)
  stanzas=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
    BEGIN { RS = ""; ORS = "\n\n" }
    /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ && !/(^|\n)Types:[^\n]*deb-src/ {
      sub(/Types:[^\n]*/, "Types: deb-src"); print }' || true)
  [ -n "$lines" ] && printf '%s\n' "$lines" | $AS_ROOT sh -c 'cat > /etc/apt/sources.list.d/zantrel-src.list'
  [ -n "$stanzas" ] && printf '%s' "$stanzas" | $AS_ROOT sh -c 'cat > /etc/apt/sources.list.d/zantrel-src.sources'
  $AS_ROOT env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi

mkdir -p "$SRC" "$PREFIX"
# Each library once: a stamp in the prefix names the source version built.
build_lib() {  # package, then its CMake options
  pkg=$1; shift
  version=$(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -V | tail -n1)
  stamp=$PREFIX/.built-$pkg-$version
  [ -f "$stamp" ] && return 0
  upstream=$(echo "$version" | sed -e 's/^[0-9]*://' -e 's/-[^-]*$//')
  dir=$SRC/$pkg-$upstream
  if [ ! -d "$dir" ]; then
    (cd "$SRC" && apt-get source -qq "$pkg=$version" >/dev/null)
  fi
  echo "Building $pkg $version for Windows"
  rm -rf "$SRC/build-$pkg"
  cmake -S "$dir" -B "$SRC/build-$pkg" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DZANTREL_WIN_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$SRC/build-$pkg.log" 2>&1 &&
    cmake --build "$SRC/build-$pkg" -j"$JOBS" >>"$SRC/build-$pkg.log" 2>&1 &&
    cmake --install "$SRC/build-$pkg" >>"$SRC/build-$pkg.log" 2>&1 ||
    { echo "building $pkg failed; see $SRC/build-$pkg.log" >&2; exit 1; }
  touch "$stamp"
}
# SDL itself; FreeType (for SDL_ttf: no zlib, PNG, HarfBuzz or Brotli, which
# the game's TrueType fonts do not need); SDL_ttf; SDL_mixer with WAV only (the
# game synthesises its sounds and music and reads WAV overrides); SDL_image
# with PNG only, read by stb_image and written by miniz, both inside it.
build_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build_lib freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
build_lib libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
build_lib libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON
build_lib libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
# The JSON library is headers only: Debian's own, where the cross build looks.
mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
cp -r /usr/include/nlohmann "$PREFIX/include/"
cp -r /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"

# The icon is painted by the game's own art code, run here on Linux.
cmake -S . -B "$OUT/host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTREL_TESTS=OFF -DZANTREL_BENCH=OFF >/dev/null
cmake --build "$OUT/host" -j"$JOBS" --target zantrel_paint >/dev/null
"$OUT/host/zantrel_paint" ico "$OUT/zantrel.ico"

# -O2, as the Linux build: GCC 12 at -O3 warns falsely (-Wrestrict) on string joins.
cmake -S . -B "$OUT/game" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DZANTREL_WIN_PREFIX="$PREFIX" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTREL_TESTS=OFF -DZANTREL_BENCH=OFF -DZANTREL_WIN_ICON="$OUT/zantrel.ico" >/dev/null
cmake --build "$OUT/game" -j"$JOBS" --target zantrel

# The zip: the program, its data, the fonts with their licence, the licences
# of everything linked in, a README for players.
STAGE=$OUT/stage/$NAME
rm -rf "$OUT/stage" && mkdir -p "$STAGE/data/fonts" "$STAGE/licences"
x86_64-w64-mingw32-strip -o "$STAGE/zantrel.exe" "$OUT/game/zantrel.exe"
cp -r assets/scenes "$STAGE/data/scenes"
find "$STAGE/data/scenes" -type f ! -name '*.tmj' -delete
DEJAVU=/usr/share/fonts/truetype/dejavu
for font in DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSansMono-Bold.ttf DejaVuSansCondensed-Bold.ttf; do
  cp "$DEJAVU/$font" "$STAGE/data/fonts/"
done
cp /usr/share/doc/fonts-dejavu-core/copyright "$STAGE/data/fonts/LICENSE-DejaVu.txt"
cp LICENSE "$STAGE/LICENSE.txt"
cp "$PREFIX/share/licenses/SDL2/LICENSE.txt" "$STAGE/licences/SDL2.txt"
for lib in SDL2_ttf SDL2_mixer SDL2_image; do cp "$PREFIX/share/licenses/$lib/LICENSE.txt" "$STAGE/licences/$lib.txt"; done
cp "$SRC"/freetype-*/docs/FTL.TXT "$STAGE/licences/FreeType.txt"
cp "$SRC"/libsdl2-image-*/debian/copyright "$STAGE/licences/SDL2_image-Debian-copyright.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$STAGE/licences/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$STAGE/licences/gcc-runtime.txt"
cp /usr/share/doc/nlohmann-json3-dev/copyright "$STAGE/licences/nlohmann-json.txt"
sed "s/@VERSION@/$VERSION/g" dist/windows/README.txt >"$STAGE/README.txt"
# Windows' own line ends for the texts a player opens in Notepad.
for f in "$STAGE"/README.txt "$STAGE"/LICENSE.txt "$STAGE"/licences/*.txt "$STAGE"/data/fonts/*.txt; do
  sed -i 's/\r*$/\r/' "$f"
done
rm -f "$OUT/$NAME.zip"
(cd "$OUT/stage" && find "$NAME" -exec touch -d "@$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || date +%s)" {} + &&
  find "$NAME" -type f | LC_ALL=C sort | zip -q -X -9 "$OUT/$NAME.zip" -@)
echo "$OUT/$NAME.zip: $(du -k "$OUT/$NAME.zip" | cut -f1) KB"
