#!/bin/sh
# Plays every replay in tests/replays headless with two builds of the game and
# compares what they leave: the --dump JSON, the --trace lines and the exit
# status must be byte for byte the same. Used to show that a change to the
# engine leaves the simulation as it was.
#   sh scripts/compare-replays.sh OLD_BINARY NEW_BINARY [FRAMES]
set -u
cd "$(dirname "$0")/.."
old=$1 new=$2 frames=${3:-4200}
work=$(mktemp -d /tmp/zt-compare.XXXXXX)
fail=0
unclock() {
  # The C library's "%x %X", or Windows' own short date and long time (en-US).
  sed -e 's#[0-9][0-9]/[0-9][0-9]/[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]#<clock>#g' \
      -e 's#[0-9][0-9]*/[0-9][0-9]*/[0-9][0-9][0-9][0-9] [0-9][0-9]*:[0-9][0-9]:[0-9][0-9] [AP]M#<clock>#g' \
      -e 's#"fire_time": *[0-9.e+]*#"fire_time":<clock>#g'
}
for replay in tests/replays/*.txt; do
  name=$(basename "$replay" .txt)
  # The replay's own header says how it is run: a scene, or a scene file.
  opts=""
  scene=$(grep -o -- '--scene [a-z_][a-z_]*' "$replay" | head -n1 | cut -d' ' -f2)
  file=$(grep -o -- '--scene-file [^ )]*' "$replay" | head -n1 | cut -d' ' -f2)
  [ -n "$scene" ] && opts="--scene $scene"
  [ -n "$file" ] && opts="--scene-file $file"
  for side in old new; do
    bin=$old; [ "$side" = new ] && bin=$new
    rm -rf "$work/save"; mkdir -p "$work/save"
    # shellcheck disable=SC2086
    "$bin" --headless --seed 7 --frames "$frames" $opts --save-dir "$work/save" --input "$replay" \
      --dump "$work/dump.json" --trace "$work/trace.jsonl" >"$work/out.txt" 2>"$work/err.txt"
    echo $? >"$work/rc"
    mkdir -p "$work/$side/$name"
    mv "$work/dump.json" "$work/trace.jsonl" "$work/rc" "$work/$side/$name/" 2>/dev/null
  done
  if diff -r "$work/old/$name" "$work/new/$name" >/dev/null; then
    echo "same  $name ($opts) exit $(cat "$work/new/$name/rc"), trace $(wc -l <"$work/new/$name/trace.jsonl") lines"
  elif [ "$(unclock <"$work/old/$name/trace.jsonl")" = "$(unclock <"$work/new/$name/trace.jsonl")" ] &&
       [ "$(unclock <"$work/old/$name/dump.json")" = "$(unclock <"$work/new/$name/dump.json")" ] &&
       cmp -s "$work/old/$name/rc" "$work/new/$name/rc"; then
    # A scheduled notification carries the wall clock's date and time (the
    # service asks the system, not the simulation): only those may differ.
    echo "same  $name ($opts) exit $(cat "$work/new/$name/rc"), but for the wall-clock stamps of notifications"
  else
    echo "DIFF  $name ($opts)"; fail=1
  fi
done
[ $fail = 0 ] && rm -rf "$work" || echo "outputs kept in $work"
exit $fail
