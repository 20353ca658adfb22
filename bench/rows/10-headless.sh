# Headless runs: one minute of the menu (4205 frames of virtual time).
[ "$bench_phase" = start ] && return

json=$(bench_json menu_bench --benchmark_repetitions=5)
ms=$(gb "$json" MinuteOfMenu)
row "headless menu, one minute of virtual time (4205 frames), in-process, music playing" \
  "under 50 ms (over 1000 x real time)" "$(num "$ms") ms: $(num "60000 / $ms" 0) x real time" "$(below "$ms" 50)"

kovapply=$bench_build/host/kovapply
if have hyperfine jq; then
  json=$(hyperfine_json headless "$kovapply --headless --max-frames 4205" \
    "$kovapply --headless --max-frames 4205 --wav $bench_work/minute.wav")
  s=$(mean "$json" 0)
  row "headless menu, one minute, whole process (start-up included, music ticking, no synthesis)" \
    "over 1000 x real time" "$(num "$s * 1000") ms: $(num "60 / $s" 0) x real time" "$(above "60 / $s" 1000)"
  s=$(mean "$json" 1)
  row "headless menu, one minute with \`--wav\` (Nuked synthesis into a WAV)" "" \
    "$(num "$s" 2) s: $(num "60 / $s" 0) x real time" ""
else
  missing_row "headless menu, one minute, whole process" "over 1000 x real time" "no $missing_tool"
fi

if [ -x /usr/bin/time ]; then
  # GNU time's report (the exit code 124 of --max-frames, then the figure) on its stderr.
  kb=$( (/usr/bin/time -f '%M' "$kovapply" --headless --max-frames 4205 2>&1 > /dev/null || true) | tail -1)
  row "memory, resident set headless, one minute" "under 32 MB" "$(num "$kb / 1024") MB" "$(below "$kb" 32768)"
else
  missing_row "memory, resident set headless" "under 32 MB" "no /usr/bin/time"
fi
