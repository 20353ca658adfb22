#!/usr/bin/env bash
# Runs the benchmarks of a release build and prints their figures.
# Usage: bench/run.sh BUILD_DIR
set -euo pipefail
build=${1:-build/bench}
for bench in "$build"/bench/*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" --benchmark_min_time=1
done
echo "== whole process: one minute of menu headless (4205 frames)"
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 2 "$build/host/kovapply --headless --max-frames 4205" 2>&1 | grep -v "exit code" || true
fi
echo "== kovread over 100,000 records"
"$(dirname "$0")/kovread_process.sh" "$build"
