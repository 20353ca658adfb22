#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one.
#   scripts/fuzz.sh smoke        a few seconds each, fixed seed (part of make test)
#   scripts/fuzz.sh long [SECS]  a long run of each (default 600 s), new finds kept in the corpus
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-smoke}
seconds=${2:-600}
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, fuzz targets skipped"
  exit 0
fi
build=build/fuzz
log=$(mktemp)
trap 'rm -f "$log"' EXIT
CC=clang CXX=clang++ cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOV_TESTS=OFF \
  -DKOV_FUZZ=ON >"$log" 2>&1 || { cat "$log"; exit 1; }
targets=$(for source in tests/fuzz/*_fuzz.cpp; do basename "$source" .cpp; done)
# shellcheck disable=SC2086
ninja -C $build -j "${JOBS:-$(nproc)}" $targets >"$log" 2>&1 || { grep -v "^\[" "$log"; exit 1; }
status=0
for target in $build/tests/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  corpus=$PWD/tests/fuzz/corpus/$name  # absolute: a target may change its directory
  mkdir -p "$corpus"
  work=$(mktemp -d)
  if [ "$mode" = long ]; then
    "$target" -max_total_time="$seconds" -print_final_stats=1 "$work" "$corpus" || status=1
    "$target" -merge=1 "$corpus" "$work" >/dev/null 2>&1 || true
  else
    if "$target" -seed=1 -max_total_time=3 -runs=200000 "$work" "$corpus" >"$work/log" 2>&1; then
      echo "fuzz $name: $(grep -o 'Done [0-9]* runs' "$work/log" | tail -1)"
    else
      cat "$work/log"
      status=1
    fi
  fi
  rm -rf "$work"
done
exit $status
