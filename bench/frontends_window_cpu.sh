#!/usr/bin/env bash
# CPU share of the window front end idling on the main menu, over 30 s, under Xvfb.
# Usage: bench/frontends_window_cpu.sh BUILD_DIR [KEY...]   (a release build; xvfb-run
# installed). Keys given are pressed with xdotool before the measuring starts: F10 once
# measures the smooth scaling, the default being sharp; three times, the CRT look.
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
bench_dir=$(cd "$(dirname "$0")" && pwd)
shift || true
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
cat > "$run_dir/measure.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$1"
binary=$2
shift 2
"$binary" --window > /dev/null 2>&1 &
pid=$!
sleep 5  # past the start sequence, onto the menu
if [ $# -gt 0 ]; then
  window=$(xdotool search --name '^kovapply' | head -1)
  xdotool windowfocus "$window"
  for key in "$@"; do xdotool keydown "$key"; sleep 0.1; xdotool keyup "$key"; sleep 0.1; done
  sleep 1
fi
echo "window, idle menu${*:+ after $*}: $(cpu_share_over 30 "$pid") % of one core"
kill -TERM "$pid"
wait "$pid" || true
INNER
chmod +x "$run_dir/measure.sh"
cd "$run_dir"
xvfb-run -a -s "-screen 0 1280x1024x24" "$run_dir/measure.sh" "$bench_dir/cpu_share.sh" "$build/host/kovapply" "$@"
