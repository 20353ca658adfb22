#!/usr/bin/env bash
# Start to the first window frame: the time from starting kovapply --window until its
# window is viewable, under Xvfb, the median of 5 runs in milliseconds (the polling of
# xwininfo included).
# Usage: bench/window_start.sh BUILD_DIR   (a release build; xvfb-run and xwininfo)
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
cat > "$run_dir/measure.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
times=()
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  SDL_AUDIODRIVER=dummy "$1" --window > /dev/null 2>&1 &
  pid=$!
  until xwininfo -name kovapply 2> /dev/null | grep -q IsViewable; do sleep 0.002; done
  times+=($(( ($(date +%s%N) - start) / 1000000 )))
  kill -TERM "$pid"
  wait "$pid" || true
done
echo "start to the first window frame: ${times[*]} ms; median $(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p) ms"
INNER
chmod +x "$run_dir/measure.sh"
cd "$run_dir"
xvfb-run -a -s "-screen 0 1280x1024x24" "$run_dir/measure.sh" "$build/host/kovapply"
