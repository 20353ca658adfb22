#!/usr/bin/env bash
# The soak test: 10^6 frames headless (about four hours of virtual time) with a seeded random
# key script over every screen, in the sanitizer test build. Reports the resident set size
# at the start and at the end; fails on a crash, a sanitizer report or growing memory.
# Usage: scripts/soak.sh [SEED] [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
seed=${1:-1}
frames=${2:-1000000}
build=${TEST_BUILD:-build/test}
ninja -C "$build" kovapply make_soak_script >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/soak/make_soak_script" "$seed" "$frames" > "$work/script"
echo "soak: seed $seed, $frames frames, script of $(wc -w < "$work/script") tokens"
binary=$(realpath "$build/host/kovapply")
(cd "$work" && exec env ASAN_OPTIONS=detect_leaks=1 "$binary" --headless --keys-file script --max-frames "$frames" \
   >stdout 2>stderr) &
pid=$!
first=""
last=""
start=$(date +%s)
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  if [ -n "$rss" ]; then
    [ -z "$first" ] && [ $(( $(date +%s) - start )) -ge 2 ] && first=$rss
    last=$rss
  fi
  sleep 1
done
set +e
wait "$pid"
code=$?
set -e
echo "soak: exit code $code after $(( $(date +%s) - start )) s; resident set ${first:-?} kB at start, ${last:-?} kB at the end"
if grep -q -E "ERROR: (Address|Leak)Sanitizer|runtime error:" "$work/stderr"; then
  cat "$work/stderr"
  exit 1
fi
[ "$code" -eq 124 ] || { echo "soak: the run should end at --max-frames (124)"; tail -5 "$work/stderr"; exit 1; }
# The walk went through the form at least once: its save is there, whole.
[ "$(stat -c %s "$work/APPLY.KOV" 2>/dev/null || echo 0)" -eq 522 ] || { echo "soak: no saved APPLY.KOV"; exit 1; }
if [ -n "$first" ] && [ -n "$last" ] && [ "$last" -gt $(( first + 8192 )) ]; then
  echo "soak: memory grew by more than 8 MB"
  exit 1
fi
echo "soak: passed"
