# The window: its start, its drawing and scaling, its CPU share idling on the menu.
kovapply=$bench_build/host/kovapply
if [ "$bench_phase" = start ]; then
  if have xvfb-run xdotool bc; then
    start_cpu_share window-sharp "$bench_root/frontends_window_cpu.sh" "$bench_build"
    start_cpu_share window-smooth "$bench_root/frontends_window_cpu.sh" "$bench_build" F10
  fi
  if have xvfb-run adplay dosbox bc; then
    start_cpu_share window-music "$bench_root/window_music_cpu.sh" "$bench_build" 1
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
  # The CRT look after the rest, on its own: here the GPU is Mesa's llvmpipe, threads of
  # the process that would disturb the shares beside it.
  crt=$("$bench_root/frontends_window_cpu.sh" "$bench_build" F10 F10 F10 2>> "$bench_log" |
    grep -oE '[0-9]*\.?[0-9]+ %' | tail -1 | cut -d' ' -f1)
  row "CPU share, idle menu in the window in the CRT look (960 x 720), drawn by Mesa's software OpenGL (llvmpipe) in the process: a GPU's work, done by the CPU here" \
    "" "$(num "$crt" 1) % of one core" ""
else
  missing_row "CPU share, idle menu in the window" "1 % of one core or less" "no $missing_tool"
fi

# The window with the tune playing against adplay playing it in real time, and with the
# music off against DOSBox on a static text screen: all four side by side in one run.
if have xvfb-run adplay dosbox bc; then
  line=$(cat "$bench_work/cpu-window-music.txt")
  field() { echo "$line" | sed -nE "s/.*$1 ([0-9.]+) %.*/\1/p"; }
  music=$(field 'window\+music') adplay=$(field adplay) off=$(field 'music off') dosbox=$(field dosbox)
  row "CPU share, idle menu in the window with the tune playing (Nuked, SDL's dummy audio driver), against adplay playing the same \`tune1.hsc\` in real time, side by side" \
    "within 1.2 x adplay" "$(num "$music" 2) % against $(num "$adplay" 2) %: $(num "$music / $adplay" 2) x" \
    "$(below "$music / $adplay" 1.2001)"
  row "CPU share, idle menu in the window with the music off (\`--no-sound\`), against DOSBox showing a static text screen, side by side" \
    "at most 0.15 x DOSBox" "$(num "$off" 2) % against $(num "$dosbox" 2) %: $(num "$off / $dosbox" 3) x" \
    "$(below "$off / $dosbox" 0.15001)"
else
  missing_row "CPU share, the window against adplay and DOSBox" "within 1.2 x adplay; at most 0.15 x DOSBox" "no $missing_tool"
fi
