#!/usr/bin/env bash
# Runs the benchmarks of a release build and prints bench/README.md's table: this run's
# figures beside the goals. Each row is measured by a file in bench/rows/ (in name order;
# bench/table.sh says how to write one); the benchmarks' own output goes to
# BUILD_DIR/bench-output.log.
# Usage: bench/run.sh BUILD_DIR
set -euo pipefail
[ -n "${BENCH_TRACE:-}" ] && set -x
bench_root=$(cd "$(dirname "$0")" && pwd)
bench_build=$(cd "${1:-build/bench}" && pwd)
bench_work=$(mktemp -d)
trap 'rm -rf "$bench_work"' EXIT
bench_log=$bench_build/bench-output.log
: > "$bench_log"
cpu_share_pids=()
# shellcheck source=bench/table.sh
source "$bench_root/table.sh"
# Each row file is read twice: with bench_phase=start it starts its CPU shares, which idle
# 30 s side by side; with bench_phase=measure it measures the rest, one thing at a time,
# and adds its rows.
for bench_phase in start measure; do
  for rows in "$bench_root"/rows/*.sh; do
    # shellcheck disable=SC1090
    source "$rows"
  done
  if [ "$bench_phase" = start ] && [ ${#cpu_share_pids[@]} -gt 0 ]; then
    echo "bench: the CPU shares idle for 30 s..." >&2
    wait "${cpu_share_pids[@]}"
  fi
done
echo "Measured $(date -u +%Y-%m-%d) on $(uname -m) with $(nproc) cores; the benchmarks' output is in $bench_log"
echo
print_table
