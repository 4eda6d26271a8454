#!/bin/sh
# Plays every replay in tests/replays headless three times with one build:
# with the settings of play.ini left alone, with the extra effects off, and
# with every option that is no assist on and the game at 60 % speed. The
# --dump and the --trace (but for the wall-clock stamps of notifications)
# must be the same byte for byte: those settings change how the game looks,
# sounds and is paced, never what a frame does.
#   sh scripts/compare-settings.sh BUILD/zantrel
set -u
cd "$(dirname "$0")/.."
bin=$1
work=$(mktemp -d /tmp/zt-settings.XXXXXX)
fail=0
for replay in tests/replays/*.txt; do
  name=$(basename "$replay" .txt); opts=""
  scene=$(grep -o -- '--scene [a-z_][a-z_]*' "$replay" | head -n1 | cut -d' ' -f2)
  file=$(grep -o -- '--scene-file [^ )]*' "$replay" | head -n1 | cut -d' ' -f2)
  [ -n "$scene" ] && opts="--scene $scene"; [ -n "$file" ] && opts="--scene-file $file"
  i=0
  for ini in "" "[feel]\nextra_effects=0\n" "[assists]\nspeed=60\n[comfort]\nreduce_flashing=1\nsafe_hazards=1\nlarge_text=1\n[timer]\nshow=1\n[volume]\nmusic=20\neffects=50\n"; do
    rm -rf "$work/save"; mkdir -p "$work/save"; printf "$ini" > "$work/save/play.ini"
    "$bin" --headless --seed 7 --frames 4200 $opts --save-dir "$work/save" --input "$replay" --dump "$work/d$i.json" --trace "$work/t$i.jsonl" >/dev/null 2>&1
    sed -e 's#"fire_time": *[0-9.e+]*#<clock>#g' -e 's#[0-9][0-9]/[0-9][0-9]/[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]#<clock>#g' "$work/d$i.json" > "$work/u$i.json"
    sed -e "s#\"fire_time\": *[0-9.e+]*#<clock>#g" -e "s#[0-9][0-9]/[0-9][0-9]/[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]#<clock>#g" "$work/t$i.jsonl" > "$work/v$i.jsonl"
    i=$((i+1))
  done
  r="same"; for i in 1 2; do cmp -s "$work/u0.json" "$work/u$i.json" || r="DIFF dump $i"; cmp -s "$work/v0.jsonl" "$work/v$i.jsonl" || r="$r DIFF trace $i"; done
  echo "$r  $name"; [ "$r" = same ] || fail=1
done
rm -rf "$work"
exit $fail
