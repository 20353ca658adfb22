# The terminal: bytes it is sent, and its CPU share idling on the menu.
if [ "$bench_phase" = start ]; then
  if have tmux bc; then start_cpu_share terminal "$bench_root/terminal_cpu.sh" "$bench_build"; fi
  return
fi

json=$(bench_json terminal_wire_bench)
cp437=$(gb "$json" TerminalWireMinute/0/iterations:1 ratio)
utf8=$(gb "$json" TerminalWireMinute/1/iterations:1 ratio)
row "terminal, bytes on the wire a minute of the menu (16 colours) against ncurses painting the same screens, side by side" \
  "at most 0.8 x ncurses' bytes" \
  "code page 437: $(gb "$json" TerminalWireMinute/0/iterations:1 ours_bytes_a_minute) bytes against $(gb "$json" TerminalWireMinute/0/iterations:1 ncurses_bytes_a_minute): $(num "$cp437" 2) x; UTF-8: $(gb "$json" TerminalWireMinute/1/iterations:1 ours_bytes_a_minute) against $(gb "$json" TerminalWireMinute/1/iterations:1 ncurses_bytes_a_minute): $(num "$utf8" 2) x" \
  "$(below "$(awk -v a="$cp437" -v b="$utf8" 'BEGIN { print (a > b ? a : b) }')" 0.8001)"

json=$(bench_json frontends_bench --benchmark_repetitions=5)
frames="" repaints="" worst=0
for depth in 0 1 2; do
  frame=$(gb "$json" "TerminalMenuFrame/$depth" bytes_a_frame)
  repaint=$(gb "$json" "TerminalMenuFrame/$depth" full_repaint_bytes)
  frames+="${frames:+ / }$(num "$frame")"
  repaints+="${repaints:+ / }$(num "$repaint" 0)"
  worst=$(awk -v w="$worst" -v f="$frame" -v r="$repaint" 'BEGIN { print (f / r > w ? f / r : w) }')
done
row "terminal, bytes a menu frame against a full repaint (24-bit / 256 / 16 colours)" "at least 20 x fewer" \
  "$frames bytes a frame, $repaints a full repaint: $(num "1 / $worst" 0) x fewer at the least" "$(below "$worst" 0.05)"

if have tmux bc; then
  share=$(cpu_share terminal)
  row "CPU share, idle menu in the terminal (tmux, no audio over the pseudo-terminal, 30 s)" "1 % of one core or less" \
    "$(num "$share" 2) %" "$(below "$share" 1.0001)"
else
  missing_row "CPU share, idle menu in the terminal" "1 % of one core or less" "no $missing_tool"
fi
