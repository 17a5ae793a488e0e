#!/usr/bin/env bash
# run_monkey.sh GAME SECONDS SEED WORKDIR: one monkey run with a fresh data folder.
set -eu
game="$1"; seconds="$2"; seed="$3"; work="$4"
rm -rf "$work"; mkdir -p "$work/data"
cd "$work"
"$game" --headless --monkey "$seconds" --seed "$seed" --data-dir "$work/data" > "$work/game.log" 2>&1 || {
  code=$?
  grep -v '^Title: \|^OpenURL: ' "$work/game.log" | tail -n 80
  echo "monkey seed $seed failed with exit code $code (whole log: $work/game.log)"
  exit 1
}
grep '^monkey: ' "$work/game.log"
