#!/usr/bin/env bash
# run_scenario.sh GAME SCRIPT WORKDIR [RESTART_SCRIPT]: runs one scenario with a fresh data folder in
# WORKDIR. The script may write into $OUT (screenshots, dumps) through relative paths: it runs inside
# WORKDIR. RESTART_SCRIPT, when given, is a second run of the game on the same data folder: the
# game started again after the first run ended (what the saves kept).
set -eu
game="$1"; script="$2"; work="$3"; restart="${4:-}"
rm -rf "$work"; mkdir -p "$work/data"
cd "$work"
"$game" --headless --script "$script" --data-dir "$work/data"
if [ -n "$restart" ]; then "$game" --headless --script "$restart" --data-dir "$work/data"; fi
