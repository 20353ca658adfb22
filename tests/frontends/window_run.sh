#!/usr/bin/env bash
# The window front end under a virtual X server, driven by xdotool as a user would: keys
# held about 100 ms, other keyboard layouts through setxkbmap.
# Usage: window_run.sh KOVAPPLY CASE   (exit 77: skipped, the X tools are missing)
set -euo pipefail
binary=$(realpath "$1")
case_name=$2

if [ "$case_name" = no-display ]; then
  # --window where no display answers: said, and exit 2 (not a run nobody sees).
  expect_refusal() {  # expect_refusal MESSAGE ENV...
    local message=$1 code=0
    shift
    env "$@" timeout 20 "$binary" --window --no-sound > /dev/null 2> err.txt < /dev/null || code=$?
    [ "$code" -eq 2 ] || { echo "FAIL: $* gave exit code $code, not 2" >&2; cat err.txt >&2; exit 1; }
    grep -q "$message" err.txt || { echo "FAIL: $*: '$(cat err.txt)'" >&2; exit 1; }
  }
  run_dir=$(mktemp -d)
  trap 'rm -rf "$run_dir"' EXIT
  cd "$run_dir"
  expect_refusal "no display found" -u DISPLAY -u WAYLAND_DISPLAY
  for n in $(seq 900 999); do  # a display number no server has
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  expect_refusal "cannot open the display :$n" -u WAYLAND_DISPLAY DISPLAY=":$n"
  echo "ok: $case_name"
  exit 0
fi

for tool in xvfb-run xdotool setxkbmap; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done

if [ -z "${KOV_INSIDE_XVFB:-}" ]; then
  # -noreset: the server would drop the layout when setxkbmap, its only client, leaves.
  KOV_INSIDE_XVFB=1 exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "$@"
fi

run_dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$run_dir"' EXIT
cd "$run_dir"
pid=

fail() {
  echo "FAIL: $*" >&2
  [ -f err.txt ] && sed 's/^/  stderr: /' err.txt >&2
  exit 1
}

press() {  # press KEY... : each key held for 100 ms
  for key in "$@"; do
    xdotool keydown "$key"
    sleep 0.1
    xdotool keyup "$key"
    sleep 0.1
  done
}

chord() {  # chord MODIFIER KEY...: each key with the modifier held
  local modifier=$1
  shift
  for key in "$@"; do
    xdotool keydown "$modifier"
    sleep 0.05
    press "$key"
    xdotool keyup "$modifier"
    sleep 0.05
  done
}

# Starts kovapply --window with the given options; waits for its window and the menu.
start() {
  SDL_AUDIODRIVER=dummy "$binary" --window "$@" > out.txt 2> err.txt &
  pid=$!
  window=$(timeout 20 xdotool search --sync --name '^kovapply' | head -1) || fail "no window"
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 4  # the start sequence (under a second), onto the menu, with room for a loaded machine
}

# Ends the run as closing the window does; its exit code must be 255 (Ctrl-Break).
finish() {
  kill -TERM "$pid"
  local code=0
  wait "$pid" || code=$?
  pid=
  [ "$code" -eq 255 ] || fail "exit code $code, not 255"
}

title() { xdotool getwindowname "$window"; }
size() { xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | paste -sd' '; }
png_size() {  # width and height from the PNG header
  od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'
}

# The form's first field, as the end-of-run text dump shows it.
handle_field() { head -1 end.txt | cut -c11-40 | sed 's/[. ]*$//'; }

case "$case_name" in
  layout-de | layout-fr)
    setxkbmap "${case_name#layout-}"
    start --dump-text end.txt
    press Return
    sleep 1.5  # the form comes in
    if [ "$case_name" = layout-de ]; then
      # AltGr (right Alt) gives the third characters; bare Alt and Ctrl+Alt chords type nothing.
      press x
      chord ISO_Level3_Shift q ssharp 7 8 9 0 less
      chord Alt_L q
      xdotool keydown Control_L keydown Alt_L; press q; xdotool keyup Alt_L keyup Control_L
      press adiaeresis y
      expected='x@\{[]}|äy'
    else
      chord ISO_Level3_Shift agrave quotedbl apostrophe parenleft underscore minus equal parenright
      chord Alt_L a
      press eacute z
      expected='@#{[\|}]éz'
    fi
    press Return  # the field is written back as stored; Ctrl-Break at the next one keeps it
    sleep 0.5
    finish
    [ "$(handle_field)" = "$expected" ] || fail "typed '$(handle_field)', expected '$expected'"
    ;;
  window-keys)
    # Full screen needs a window manager to grant it.
    command -v openbox >/dev/null || { echo "skipped: no openbox"; exit 77; }
    openbox --sm-disable >/dev/null 2>&1 &
    sleep 1
    start
    # F12: a screenshot at 4:3 as the default scaling shows it, named in the title too;
    # Shift+F12: the exact frame.
    press F12
    xdotool keydown Shift_L; press F12; xdotool keyup Shift_L
    sleep 0.5
    [ "$(png_size kovapply-001.png)" = "960 720" ] || fail "F12 gave $(png_size kovapply-001.png)"
    [ "$(png_size kovapply-002.png)" = "720 400" ] || fail "Shift+F12 gave $(png_size kovapply-002.png)"
    grep -q "screenshot kovapply-002.png" err.txt || fail "the screenshot's name is not said"
    title | grep -q "screenshot kovapply-002.png" || fail "title '$(title)'"
    # F11 and Alt+Enter: full screen and back.
    screen=$(xdotool getdisplaygeometry)
    for way in F11 alt+Return; do
      press "$way"
      sleep 0.5
      [ "$(size)" = "$screen" ] || fail "$way: $(size), not the screen's $screen"
      press "$way"
      sleep 0.5
      [ "$(size)" = "960 720" ] || fail "$way again: $(size)"
    done
    # F10: the scalings in turn, said in the title.
    for scaling in smooth "whole multiples" sharp; do
      press F10
      sleep 0.2
      title | grep -q "scaling: $scaling" || fail "F10: title '$(title)'"
    done
    sleep 4.5
    [ "$(title)" = kovapply ] || fail "the note stays in the title: '$(title)'"
    finish
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
