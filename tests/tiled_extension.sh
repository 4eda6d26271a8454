#!/bin/sh
# The project's Tiled extension in Debian's Tiled itself (offscreen): a map
# with a misspelt kind is opened and saved, and the extension must report
# the checker's finding, naming the object. A second script in Tiled's
# extension folder drives the save and writes what the extension found.
#   tests/tiled_extension.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
work=$(mktemp -d)
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/home/.config/tiled/extensions" "$work/levels"
cp "$src/assets/extensions/zantrel-check.js" "$work/home/.config/tiled/extensions/"
cat > "$work/home/.config/tiled/extensions/drive.js" <<JS
function note(t) { var f = new TextFile("$work/found.txt", TextFile.Append); f.writeLine(t); f.commit(); }
tiled.assetOpened.connect(function (asset) {
  try {
    asset.setProperty("saved_by_test", 1);
    tiled.trigger("Save");
    for (var i = 0; i < zantrelCheck.last.length; ++i) note(zantrelCheck.last[i]);
    note("done");
  } catch (e) { note("error: " + e); }
});
JS
# The first level with its fourth object's kind misspelt.
python3 - "$src/assets/scenes/level_one.tmj" "$work/levels/broken.tmj" <<'PY'
import json, sys
m = json.load(open(sys.argv[1]))
for layer in m["layers"]:
    if layer["type"] == "objectgroup":
        for o in layer["objects"]:
            if o["id"] == 4:
                o["type"] = "spkie"
json.dump(m, open(sys.argv[2], "w"))
PY
# The checker the extension finds first on the PATH is this build's.
cd "$work/levels"
PATH="$build:$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work" \
  QT_QPA_PLATFORM=offscreen tiled "$work/levels/broken.tmj" >"$work/tiled.out" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  grep -q '^done$\|^error' "$work/found.txt" 2>/dev/null && break
  sleep 0.1
done
echo "--- what the extension reported in Tiled:"
cat "$work/found.txt" 2>/dev/null || { echo "nothing (Tiled said:)"; cat "$work/tiled.out"; exit 1; }
grep -q "^Zantrel: unknown kind 'spkie' (object 4) places nothing$" "$work/found.txt"
