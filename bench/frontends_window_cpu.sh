#!/usr/bin/env bash
# CPU share of the window front end idling on the main menu, over 30 s, under Xvfb.
# Usage: bench/frontends_window_cpu.sh BUILD_DIR   (a release build; xvfb-run installed)
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
cat > "$run_dir/measure.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
"$1" --window > /dev/null 2>&1 &
pid=$!
sleep 5  # past the start sequence, onto the menu
read -r -a before < "/proc/$pid/stat"
t0=$(date +%s.%N)
sleep 30
read -r -a after < "/proc/$pid/stat"
t1=$(date +%s.%N)
ticks=$(( after[13] + after[14] - before[13] - before[14] ))
echo "window, idle menu: $(echo "scale=2; $ticks * 100 / $(getconf CLK_TCK) / ($t1 - $t0)" | bc) % of one core"
kill -TERM "$pid"
wait "$pid" || true
INNER
chmod +x "$run_dir/measure.sh"
cd "$run_dir"
xvfb-run -a -s "-screen 0 1280x1024x24" "$run_dir/measure.sh" "$build/host/kovapply"
