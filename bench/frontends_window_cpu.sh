#!/usr/bin/env bash
# CPU share of the window front end idling on the main menu, over 30 s, under Xvfb.
# Usage: bench/frontends_window_cpu.sh BUILD_DIR [KEY...]   (a release build; xvfb-run
# installed). Keys given are pressed with xdotool before the measuring starts: F10 once
# measures the smooth scaling, the default being sharp.
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
shift || true
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
cat > "$run_dir/measure.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
binary=$1
shift
"$binary" --window > /dev/null 2>&1 &
pid=$!
sleep 5  # past the start sequence, onto the menu
if [ $# -gt 0 ]; then
  window=$(xdotool search --name '^kovapply' | head -1)
  xdotool windowfocus "$window"
  for key in "$@"; do xdotool keydown "$key"; sleep 0.1; xdotool keyup "$key"; sleep 0.1; done
  sleep 1
fi
read -r -a before < "/proc/$pid/stat"
t0=$(date +%s.%N)
sleep 30
read -r -a after < "/proc/$pid/stat"
t1=$(date +%s.%N)
ticks=$(( after[13] + after[14] - before[13] - before[14] ))
echo "window, idle menu${*:+ after $*}: $(echo "scale=2; $ticks * 100 / $(getconf CLK_TCK) / ($t1 - $t0)" | bc) % of one core"
kill -TERM "$pid"
wait "$pid" || true
INNER
chmod +x "$run_dir/measure.sh"
cd "$run_dir"
xvfb-run -a -s "-screen 0 1280x1024x24" "$run_dir/measure.sh" "$build/host/kovapply" "$@"
