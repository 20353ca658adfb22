#!/usr/bin/env bash
# CPU share of the terminal front end idling on the main menu in tmux (no sound over a
# pseudo-terminal), over 30 s.
# Usage: bench/terminal_cpu.sh BUILD_DIR   (a release build; tmux)
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
# shellcheck source=bench/cpu_share.sh
source "$(dirname "$0")/cpu_share.sh"
socket=kovapply-bench-$$
trap 'tmux -L "$socket" kill-server 2> /dev/null || true' EXIT
tmux -L "$socket" new-session -d -x 100 -y 30 "$build/host/kovapply --terminal --no-sound"
pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
sleep 5  # past the start sequence, onto the menu
echo "terminal, idle menu in tmux: $(cpu_share_over 30 "$pid") % of one core"
