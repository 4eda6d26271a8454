#!/bin/sh
# Paints the AppStream screenshots with the game itself (headless pictures
# of the title and two levels) into DIR, for upload to the
# addresses dist/linux/com.zantrel.game.metainfo.xml gives.
#   sh scripts/screenshots.sh DIR [path/to/zantrel]
set -eu
cd "$(dirname "$0")/.."
out=${1:?usage: sh scripts/screenshots.sh DIR [zantrel]}
game=${2:-build-test/zantrel}
mkdir -p "$out"
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
shot() {
  "$game" --headless --seed 7 --save-dir "$save" --scene "$1" --frames "$2" --screenshot "$out/$3.png" >/dev/null
  echo "$out/$3.png"
}
shot room_title_screen 400 title
shot level_one 260 level_one
shot level_five 400 level_five
