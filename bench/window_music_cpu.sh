#!/usr/bin/env bash
# CPU shares side by side in one run: the window on the menu with the tune playing, adplay
# playing the same .hsc in real time with the same emulator, the window with the music
# off, and a DOS emulator (DOSBox) showing a static text screen. All four run at once,
# under one Xvfb, with SDL's dummy audio driver where there is sound, and each is measured
# over the same 30 s (the CPU time of all its threads, in nanoseconds, from
# /proc/PID/task/*/schedstat). Prints each share and the two ratios.
# Usage: bench/window_music_cpu.sh BUILD_DIR [RUNS]   (a release build; xvfb-run, adplay
# and dosbox installed)
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
bench_dir=$(cd "$(dirname "$0")" && pwd)
runs=${2:-3}
seconds=${SECONDS_MEASURED:-30}
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
for tool in xvfb-run adplay dosbox bc; do
  command -v "$tool" >/dev/null || { echo "window_music_cpu.sh: $tool is not installed" >&2; exit 1; }
done
# DOSBox as it comes, drawing to a plain window surface (Xvfb has no GL), its sound to the
# dummy driver like ours.
cat > "$run_dir/dosbox.conf" <<'CONF'
[sdl]
fullscreen=false
output=surface
[autoexec]
@echo off
cls
echo A static text screen: the DOS prompt waiting for a key.
CONF
cat > "$run_dir/measure.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
build=$1 run_dir=$2 seconds=$3
source "$4"
cd "$run_dir"
SDL_AUDIODRIVER=dummy "$build/host/kovapply" --window > /dev/null 2>&1 &
music=$!
SDL_AUDIODRIVER=dummy "$build/host/kovapply" --window --no-sound > /dev/null 2>&1 &
silent=$!
SDL_AUDIODRIVER=dummy adplay -O sdl -e nuked --stereo -q "$build/tune1.hsc" > /dev/null 2>&1 &
adplay=$!
SDL_AUDIODRIVER=dummy dosbox -conf "$run_dir/dosbox.conf" > /dev/null 2>&1 &
dosbox=$!
sleep 6  # past the start sequence, onto the menu
declare -A before
for p in $music $silent $adplay $dosbox; do before[$p]=$(cpu_ns "$p"); done
t0=$(date +%s.%N)
sleep "$seconds"
t1=$(date +%s.%N)
share() { echo "scale=3; ($(cpu_ns "$1") - ${before[$1]}) / 10000000 / ($t1 - $t0)" | bc; }
m=$(share $music) s=$(share $silent) a=$(share $adplay) d=$(share $dosbox)
kill -TERM $music $silent $adplay $dosbox 2>/dev/null || true
wait 2>/dev/null || true
echo "window+music $m %  adplay $a %  window, music off $s %  dosbox $d %  |  music/adplay $(echo "scale=2; $m / $a" | bc)  off/dosbox $(echo "scale=3; $s / $d" | bc)"
INNER
chmod +x "$run_dir/measure.sh"
for run in $(seq "$runs"); do
  xvfb-run -a -s "-screen 0 1280x1024x24" "$run_dir/measure.sh" "$build" "$run_dir" "$seconds" "$bench_dir/cpu_share.sh"
done
