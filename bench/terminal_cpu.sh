#!/usr/bin/env bash
# CPU share of the terminal front end idling on the main menu in tmux (no sound over a
# pseudo-terminal), over 30 s.
# Usage: bench/terminal_cpu.sh BUILD_DIR   (a release build; tmux)
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
socket=kovapply-bench-$$
trap 'tmux -L "$socket" kill-server 2> /dev/null || true' EXIT
tmux -L "$socket" new-session -d -x 100 -y 30 "$build/host/kovapply --terminal --no-sound"
pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
sleep 5  # past the start sequence, onto the menu
read -r -a before < "/proc/$pid/stat"
t0=$(date +%s.%N)
sleep 30
read -r -a after < "/proc/$pid/stat"
t1=$(date +%s.%N)
ticks=$(( after[13] + after[14] - before[13] - before[14] ))
echo "terminal, idle menu in tmux: $(echo "scale=2; $ticks * 100 / $(getconf CLK_TCK) / ($t1 - $t0)" | bc) % of one core"
