#!/usr/bin/env bash
# same_pictures.sh GAME WORKDIR SCRIPT...: runs each script twice, drawing every frame and drawing
# only the frames asked for (the headless default), and fails unless both runs end in the same state
# and write the same screenshots, byte for byte.
set -eu
game="$1"; work="$2"; shift 2
rm -rf "$work"; mkdir -p "$work"
pictures=0
for script in "$@"; do
  name=$(basename "$script" .kes)
  for mode in every asked; do
    dir="$work/$name/$mode"; mkdir -p "$dir/data"
    flag=""; [ "$mode" = every ] && flag="--draw-every-frame"
    (cd "$dir" && "$game" --headless $flag --script "$script" --data-dir "$dir/data" > game.log 2>&1) || {
      tail -n 20 "$dir/game.log"; echo "$name failed when drawing $mode frame(s)"; exit 1; }
    rm -rf "$dir/data"
  done
  shots=$(cd "$work/$name/every" && ls -- *.png 2>/dev/null | wc -l)
  [ "$shots" -gt 0 ] || { echo "$name wrote no screenshot"; exit 1; }
  pictures=$((pictures + shots))
  # Every file either run wrote (pictures, dumps) must be there in the other, the same bytes.
  diff -r --exclude=game.log "$work/$name/every" "$work/$name/asked" || { echo "$name: the runs differ"; exit 1; }
done
echo "same pictures: $pictures screenshots of $# scripts identical with and without drawing every frame"
