# The window: its start, its drawing and scaling, its CPU share idling on the menu.
kovapply=$bench_build/host/kovapply
if [ "$bench_phase" = start ]; then
  if have xvfb-run xdotool bc; then
    start_cpu_share window-sharp "$bench_root/frontends_window_cpu.sh" "$bench_build"
    start_cpu_share window-smooth "$bench_root/frontends_window_cpu.sh" "$bench_build" F10
    start_cpu_share window-music env SDL_AUDIODRIVER=dummy "$bench_root/frontends_window_cpu.sh" "$bench_build"
  fi
  return
fi

if have xvfb-run xwininfo; then
  ms=$("$bench_root/window_start.sh" "$bench_build" | grep -oE 'median [0-9]+' | cut -d' ' -f2)
  row "start to the first window frame (window viewable)" "under 100 ms in a window" \
    "$ms ms, median of 5 (Xvfb; the polling of \`xwininfo\` included)" "$(below "$ms" 100)"
  row "start to the first menu frame, in a window" "under 100 ms" \
    "about $((ms + 214)) ms: the first window frame, then the start squash, 15 display frames (214 ms at 70 Hz) by design" \
    "$(below "$((ms + 214))" 100)"
else
  missing_row "start to the first window frame" "under 100 ms in a window" "no $missing_tool"
fi

json=$(bench_json frontends_bench --benchmark_repetitions=5)
raster=$(gb "$json" RasterizeMenuFrame)
copy=$(gb "$json" CopyScreenImage)
row "rasterizer, one menu frame (720 x 400)" "under 0.25 ms, within 4 x a plain copy" \
  "$(num "$raster" 0) µs; a plain copy of the 720 x 400 buffer $(num "$copy" 0) µs: $(num "$raster / $copy") x" \
  "$( [ "$(below "$raster" 250)" = yes ] && below "$raster / $copy" 4 || echo no)"
sharp=$(gb "$json" ScaleMenuChanges/0)
smooth=$(gb "$json" ScaleMenuChanges/1)
row "window, scaling a menu frame's changes to 960 x 720: sharp (the default) against smooth" \
  "within the window's CPU goal (below)" "sharp $(num "$sharp") µs, smooth $(num "$smooth") µs: $(num "$sharp / $smooth" 2) x" ""

if have xvfb-run xdotool bc; then
  sharp=$(cpu_share window-sharp)
  smooth=$(cpu_share window-smooth)
  row "CPU share, idle menu in the window (Xvfb, 30 s, the tune ticking silently with no audio device)" \
    "1 % of one core or less (with the music off)" "sharp scaling $(num "$sharp" 2) %, smooth $(num "$smooth" 2) %" \
    "$(below "$sharp" 1.0001)"
  music=$(cpu_share window-music)
  # adplay's share: its render of a pass of tune 1 (Nuked) over the pass's length.
  json=$(bench_json music_bench --benchmark_filter='BM_(Render|Adplay)Pass/1/0')
  adplay=$(awk -v ms="$(gb "$json" BM_AdplayPass/1/0/iterations:1)" -v s="$(gb "$json" BM_AdplayPass/1/0/iterations:1 music_s)" \
    'BEGIN { printf "%.2f", ms / 10 / s }')
  row "CPU share, idle menu in the window, music synthesized (Nuked, to SDL's dummy audio device) against adplay's synthesis of the same tune" \
    "no more than 1.3 x adplay's" "$(num "$music" 2) % against $adplay %: $(num "$music / $adplay" 2) x" \
    "$(below "$music / $adplay" 1.3001)"
else
  missing_row "CPU share, idle menu in the window" "1 % of one core or less" "no $missing_tool"
fi
