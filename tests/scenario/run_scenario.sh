#!/usr/bin/env bash
# run_scenario.sh GAME SCRIPT WORKDIR: runs one scenario with a fresh data folder in WORKDIR.
# The script may write into $OUT (screenshots, dumps) through relative paths: it runs inside WORKDIR.
set -eu
game="$1"; script="$2"; work="$3"
rm -rf "$work"; mkdir -p "$work/data"
cd "$work"
"$game" --headless --script "$script" --data-dir "$work/data"
