#!/bin/sh
# Tests the Windows build under Wine against the Linux build:
#  1. every replay in tests/replays played headless by both gives the same
#     dump, trace and exit status (scripts/compare-replays.sh);
#  2. a shared level exported on Linux is taken by --import on Windows and the
#     other way round, and its proof plays to the same dump on both;
#  3. the save area: a profile named with accents and one named as a device,
#     in a save folder whose name has accents, leave the same files on both; a
#     damaged file is kept aside alike; a second game on a save area in use is
#     refused; the LiveSplit client sends the same lines;
#  4. a window on a virtual display (Xvfb): the title, a level and the pause
#     screen drawn (pictures kept in build-win/test/shots), keyboard and mouse
#     reaching the game (its --record of the live input holds them).
# Builds what is missing first (scripts/windows.sh, and the Linux game).
set -eu
cd "$(dirname "$0")/.."
ROOT=$PWD
sh scripts/deps.sh windows-test
sh scripts/windows.sh
VERSION=$(sed -n 's/^project(zantrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
NAME=zantrel-$VERSION-windows-x64
T=$ROOT/build-win/test
rm -rf "$T" && mkdir -p "$T/shots"

# The Linux game to compare with: the one scripts/windows.sh configured.
cmake --build build-win/host -j"$(nproc)" --target zantrel >/dev/null
LINUX=$ROOT/build-win/host/zantrel

# The Windows game as a player has it: the zip unpacked.
(cd "$T" && unzip -q "$ROOT/build-win/$NAME.zip")
EXE=$T/$NAME/zantrel.exe
export WINEPREFIX="$ROOT/build-win/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WIN=$T/zantrel-wine
cat >"$WIN" <<EOF
#!/bin/sh
exec wine "$EXE" "\$@"
EOF
chmod +x "$WIN"
wineboot -i >/dev/null 2>&1 || true  # the prefix, once (tens of seconds the first time)
fail=0

echo "== 1. every replay, Linux and Windows"
sh scripts/compare-replays.sh "$LINUX" "$WIN" || fail=1

echo "== 2. shared levels across the two"
play_editor() {  # binary, save folder: builds and wins the editor's level, exports it
  "$1" --headless --seed 7 --frames 4200 --save-dir "$2" --input tests/replays/editor_build_and_play.txt \
    >/dev/null 2>&1
  "$1" --save-dir "$2" --export "$2/../$3" >/dev/null 2>&1
}
mkdir -p "$T/share/lin" "$T/share/win" "$T/share/lin-in" "$T/share/win-in"
play_editor "$LINUX" "$T/share/lin" from-linux.tmj
play_editor "$WIN" "$T/share/win" from-windows.tmj
if cmp -s "$T/share/from-linux.tmj" "$T/share/from-windows.tmj"; then
  echo "same  exported level ($(wc -c <"$T/share/from-linux.tmj") bytes)"
else
  echo "DIFF  exported level"; fail=1
fi
for pair in "$WIN from-linux.tmj win-in" "$LINUX from-windows.tmj lin-in"; do
  set -- $pair
  if "$1" --save-dir "$T/share/$3" --import "$T/share/$2" >"$T/share/$3.out" 2>&1; then
    echo "taken $2 by $(basename "$1"): $(tr -d '\r' <"$T/share/$3.out")"
  else
    printf 'REFUSED %s by %s: %s\n' "$2" "$(basename "$1")" "$(cat "$T/share/$3.out")"; fail=1
  fi
done
for side in lin win; do
  bin=$LINUX; [ $side = win ] && bin=$WIN
  rm -rf "$T/share/proof-save" && mkdir -p "$T/share/proof-save"
  "$bin" --headless --seed 7 --frames 4200 --save-dir "$T/share/proof-save" --replay "$T/share/from-linux.tmj" \
    --dump "$T/share/proof-$side.json" >/dev/null 2>&1 || true
done
if [ -s "$T/share/proof-lin.json" ] && cmp -s "$T/share/proof-lin.json" "$T/share/proof-win.json"; then
  echo "same  the shared level's proof played"
else
  echo "DIFF  the shared level's proof played"; fail=1
fi

echo "== 3. profile names in the save area"
for who in "Zoé" "CON"; do
  sed "s/type \"Ada\"/type \"$who\"/" tests/replays/services_title_to_death.txt >"$T/profile-$who.txt"
  for side in lin win; do
    bin=$LINUX; [ $side = win ] && bin=$WIN
    save="$T/profile/$side/Spiel für $who"
    mkdir -p "$save"
    "$bin" --headless --seed 7 --frames 2000 --save-dir "$save" --input "$T/profile-$who.txt" \
      --dump "$T/profile/$side-$who.json" >/dev/null 2>&1 || true
    (cd "$save" && find . -type f | LC_ALL=C sort) >"$T/profile/$side-$who.files"
  done
  if [ -s "$T/profile/lin-$who.files" ] && cmp -s "$T/profile/lin-$who.files" "$T/profile/win-$who.files" &&
     cmp -s "$T/profile/lin-$who.json" "$T/profile/win-$who.json"; then
    echo "same  profile $who: $(tr '\n' ' ' <"$T/profile/win-$who.files")"
  else
    echo "DIFF  profile $who"; fail=1
  fi
done

# A damaged file is kept aside as on Linux; a second game on a save area in
# use is refused.
for side in lin win; do
  bin=$LINUX; [ $side = win ] && bin=$WIN
  save="$T/damaged/$side"
  mkdir -p "$save" && printf 'not [an ini\n\001\002' >"$save/controls.ini"
  "$bin" --headless --seed 7 --frames 100 --save-dir "$save" >/dev/null 2>&1 || true
  (cd "$save" && find . -type f | LC_ALL=C sort) >"$T/damaged/$side.files"
done
if grep -q controls.ini.damaged "$T/damaged/win.files" && cmp -s "$T/damaged/lin.files" "$T/damaged/win.files" &&
   cmp -s "$T/damaged/lin/controls.ini.damaged" "$T/damaged/win/controls.ini.damaged"; then
  echo "same  a damaged controls.ini kept aside: $(tr '\n' ' ' <"$T/damaged/win.files")"
else
  echo "DIFF  a damaged controls.ini"; fail=1
fi
mkdir -p "$T/locked"
"$WIN" --headless --frames 100000000 --save-dir "$T/locked" >/dev/null 2>&1 &
FIRST=$!
for _ in $(seq 100); do [ -s "$T/locked/zantrel.lock" ] && break; sleep 0.1; done
if "$WIN" --headless --frames 10 --save-dir "$T/locked" >"$T/locked.out" 2>&1; then
  echo "NOT LOCKED: a second game ran on the save area in use"; fail=1
else
  echo "lock  $(tr -d '\r' <"$T/locked.out")"
fi
kill $FIRST 2>/dev/null; wait $FIRST 2>/dev/null || true
wineserver -k 2>/dev/null || true  # the first game, which kill reached only through Wine's loader

# The LiveSplit client says the same lines on both (where Python can listen).
if command -v python3 >/dev/null 2>&1; then
  port=16900
  for side in lin win; do
    bin=$LINUX; [ $side = win ] && bin=$WIN
    port=$((port + 1))
    python3 tools/line_listener.py $port "$T/livesplit-$side.txt" &
    LISTENER=$!
    sleep 0.5
    rm -rf "$T/livesplit-save" && mkdir -p "$T/livesplit-save"
    "$bin" --headless --seed 7 --frames 2700 --scene level_one --save-dir "$T/livesplit-save" \
      --input tests/replays/levels_level_one.txt --livesplit 127.0.0.1:$port >/dev/null 2>&1 || true
    wait $LISTENER || true
  done
  if [ -s "$T/livesplit-lin.txt" ] && cmp -s "$T/livesplit-lin.txt" "$T/livesplit-win.txt"; then
    echo "same  LiveSplit lines ($(wc -l <"$T/livesplit-win.txt"))"
  else
    echo "DIFF  LiveSplit lines"; fail=1
  fi
fi

echo "== 4. a window on a virtual display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$T/display" 2>/dev/null &
XVFB=$!
for _ in $(seq 50); do [ -s "$T/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$T/display")"
# The headless runs' Wine desktop has no display: this prefix's server starts
# afresh on the virtual one.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
shot() {  # the whole virtual screen, and a PNG of it where Python is at hand
  xwd -root -silent >"$T/shots/$1.xwd" || return 0
  if command -v python3 >/dev/null 2>&1; then
    python3 tools/xwd_to_png.py "$T/shots/$1.xwd" "$T/shots/screen-$1.png" && rm "$T/shots/$1.xwd"
  fi
  echo "shot  $1 (build-win/test/shots/)"
}
window() {  # waits for the game's window, at most 60 s
  for _ in $(seq 120); do
    id=$(xdotool search --name '^Zantrel' 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}
mkdir -p "$T/win-save"
# The title, then a level with a click (a jump), a key (Escape pauses) and the pause screen.
"$WIN" --verbose --seed 7 --frames 700 --save-dir "$T/win-save" --screenshot "$T/shots/title.png" \
  >"$T/title.out" 2>&1 &
GAME=$!
if id=$(window); then sleep 10; shot title; else echo "NO WINDOW for the title"; fail=1; fi
wait $GAME || { printf 'the title run failed: %s\n' "$(cat "$T/title.out")"; fail=1; }
"$WIN" --verbose --seed 7 --frames 900 --scene level_one --save-dir "$T/win-save" --record "$T/live.txt" \
  --trace "$T/level.jsonl" --screenshot "$T/shots/pause.png" >"$T/level.out" 2>&1 &
GAME=$!
if id=$(window); then
  sleep 4
  xdotool mousemove --window "$id" 320 240 click --window "$id" 1
  sleep 1; shot level
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key --window "$id" Escape
  sleep 2; shot pause
else
  echo "NO WINDOW for the level"; fail=1
fi
wait $GAME || { printf 'the level run failed: %s\n' "$(cat "$T/level.out")"; fail=1; }
kill $XVFB 2>/dev/null || true
tr -d '\r' <"$T/level.out" | grep -i "driver" | sed 's/^/      /' || true
if grep -q "button left down" "$T/live.txt" && grep -q "press escape" "$T/live.txt"; then
  echo "input the mouse's click and the Escape key reached the game"
else
  printf 'NO INPUT recorded: %s\n' "$(cat "$T/live.txt" 2>/dev/null)"; fail=1
fi
if grep -q '"to":"rm_paused"' "$T/level.jsonl"; then
  echo "pause Escape opened the pause screen"
else
  echo "NO PAUSE in the trace"; fail=1
fi
for f in title pause; do [ -s "$T/shots/$f.png" ] || { echo "NO PICTURE $f.png"; fail=1; }; done

[ $fail = 0 ] && echo "Windows build: all checks passed" || echo "Windows build: FAILED"
exit $fail
