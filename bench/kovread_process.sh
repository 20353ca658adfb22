#!/usr/bin/env bash
# Whole-process figures for kovread: 100,000 records (52 MB) in each output, to /dev/null.
# Usage: bench/kovread_process.sh BUILD_DIR   (a release build with kovread and kovapply)
set -euo pipefail
build=${1:-build/bench}
kovread=$build/kovread/kovread
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One record from the program's own form, repeated.
record=$(dirname "$0")/../tests/kovread/fixtures/form.kov
for _ in $(seq 100); do cat "$record"; done > "$work/100.kov"
for _ in $(seq 1000); do cat "$work/100.kov"; done > "$work/100000.kov"
ls -l "$work/100000.kov"
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 2 \
    "$kovread $work/100000.kov" "$kovread --json $work/100000.kov" \
    "$kovread --csv $work/100000.kov" "$kovread --check $work/100000.kov" \
    "cat $work/100000.kov" --output=null
else
  for mode in "" --json --csv --check; do
    echo "kovread $mode"
    time "$kovread" $mode "$work/100000.kov" > /dev/null
  done
fi
