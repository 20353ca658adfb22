#!/usr/bin/env bash
# The window front end under a virtual X server, driven by xdotool as a user would: keys
# held about 100 ms, other keyboard layouts through setxkbmap.
# Usage: window_run.sh KOVAPPLY CASE [CRT_CHECK]   (exit 77: skipped, the X tools are missing)
# The CRT cases draw with Mesa's software OpenGL (llvmpipe); CRT_CHECK holds their pictures
# to the look's formula (tests/frontends/crt_check.cpp).
set -euo pipefail
binary=$(realpath "$1")
case_name=$2
crt_check=${3:+$(realpath "$3")}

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
  server="-noreset -screen 0 1280x1024x24"
  case "$case_name" in
    crt) server="-noreset -screen 0 1600x1200x24" ;;  # room for a window of 1440 x 1080
    crt-refused) server="$server -extension GLX" ;;    # a display with no OpenGL at all
  esac
  KOV_INSIDE_XVFB=1 exec xvfb-run -a -s "$server" "$0" "$@"
fi

run_dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; [ -n "${KOV_KEEP:-}" ] && cp -r "$run_dir" "$KOV_KEEP"; rm -rf "$run_dir"' EXIT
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

# Waits for the run's end; its exit code must be 255 (Ctrl-Break, as the close button).
await_end() {  # await_end [WHY]: WHY, the end's cause, named in a failure
  local code=0
  wait "$pid" || code=$?
  pid=
  [ "$code" -eq 255 ] || fail "${1:+$1: }exit code $code, not 255"
}
# Ends the run as closing the window does.
finish() {
  kill -TERM "$pid"
  await_end
}
# The run ends by itself within SECONDS, by WHY ("its time limit").
ends_by_itself() {  # ends_by_itself SECONDS WHY
  timeout "$1" tail --pid="$pid" -f /dev/null || fail "the run went on past $2"
  await_end "$2"
}
# F10 from the sharp look: smooth and whole multiples, each named in the title.
through_plain_looks() {
  for scaling in smooth "whole multiples"; do
    press F10
    sleep 0.2
    title | grep -q "scaling: $scaling" || fail "F10: title '$(title)'"
  done
}

title() { xdotool getwindowname "$window"; }
# The look changed to or from the CRT's: a window made anew (the old one goes).
new_window() {
  local old=$window
  for _ in $(seq 50); do
    window=$(xdotool search --name '^kovapply' | grep -vx "$old" | head -1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no new window"
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
}
# snap [exact]: F12 (Shift+F12 with exact); says the file's name (the first free one, as
# the window takes it) once it is written.
snap() {
  local name n=1
  while [ -e "$(printf 'kovapply-%03d.png' $n)" ]; do n=$((n + 1)); done
  name=$(printf 'kovapply-%03d.png' $n)
  if [ "${1:-}" = exact ]; then
    xdotool keydown Shift_L; press F12; xdotool keyup Shift_L
  else
    press F12
  fi
  for _ in $(seq 100); do grep -q "screenshot $name" err.txt && break; sleep 0.1; done
  grep -q "screenshot $name" err.txt || fail "no $name"
  echo "$name"
}
# frames: three exact frames, a tenth of a second apart; their names.
frames() { for _ in 1 2 3; do snap exact; done | paste -sd' '; }
# The window's pixels as the X server has them, with the exact frames around them.
window_pixels() {  # window_pixels FILE: prints the frames
  local before after
  before=$(frames)
  xwd -silent -id "$window" > "$1"
  after=$(frames)
  echo "$before $after"
}
# What moves on the menu: its frames over half a minute of a headless run (the level
# meters reach their peaks now and then, and a peak may come and go between two of the
# window's own frames); their names.
menu_frames() {
  local keys="wait:300" i
  for i in $(seq -w 0 199); do keys="$keys png:menu-$i.png wait:10"; done
  "$binary" --headless --keys "$keys" --max-frames 2400 > /dev/null 2>&1 || [ $? -eq 124 ] || fail "headless menu"
  echo menu-*.png
}
# look KIND PICTURE FRAMES...: the picture held to the look (sharp or crt) where the menu
# stands still.
look() { "$crt_check" "$@" $menu >&2 || fail "the $1 look"; }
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
    # F10: the scalings in turn, said in the title (on to the CRT look and back: the crt case).
    through_plain_looks
    sleep 4.5
    [ "$(title)" = kovapply ] || fail "the note stays in the title: '$(title)'"
    finish
    ;;
  crt)
    command -v xwd >/dev/null || { echo "skipped: no xwd"; exit 77; }
    [ -n "$crt_check" ] || fail "no crt_check given"
    menu=$(menu_frames)
    start
    # The sharp look's pixels as the window shows them, before the CRT look.
    look sharp sharp-before.xwd $(window_pixels sharp-before.xwd)
    # F10 to the CRT look, named in the title; the window is made anew for OpenGL.
    through_plain_looks
    press F10
    new_window
    title | grep -q "scaling: CRT" || fail "F10 to the CRT look: title '$(title)'"
    # F12 writes the look as shown; held to its formula at two sizes, its lines in the rows.
    for size in "960 720" "1440 1080"; do
      xdotool windowsize --sync "$window" $size
      sleep 1
      before=$(frames)
      picture=$(snap)
      after=$(frames)
      [ "$(png_size "$picture")" = "$size" ] || fail "F12 at $size gave $(png_size "$picture")"
      look crt "$picture" $before $after
    done
    # Too small for the lines: said, and the sharp look shown.
    xdotool windowsize --sync "$window" 720 540
    sleep 1
    title | grep -q "CRT needs 600 pixels of height; sharp" || fail "too small: title '$(title)'"
    before=$(frames)
    picture=$(snap)
    look sharp "$picture" $before $(frames)
    # Back to the sharp look at the first size: the same pixels as before the CRT look.
    xdotool windowsize --sync "$window" 960 720
    sleep 1
    press F10
    new_window
    title | grep -q "scaling: sharp" || fail "F10 from the CRT look: title '$(title)'"
    [ "$(size)" = "960 720" ] || fail "the sharp window is $(size)"
    look sharp sharp-after.xwd $(window_pixels sharp-after.xwd)
    finish
    ;;
  crt-refused)
    # No OpenGL on this display: the CRT look is refused with a message, the window goes on
    # as it was, and F10 passes the look by after that.
    start
    through_plain_looks
    first=$window
    press F10
    sleep 0.5
    title | grep -q "no CRT look: " || fail "the refusal is not in the title: '$(title)'"
    grep -q "kovapply: no CRT look: " err.txt || fail "the refusal is not said"
    [ "$(xdotool search --name '^kovapply')" = "$first" ] || fail "the window did not stay"
    [ "$(png_size "$(snap)")" = "960 720" ] || fail "F12 after the refusal"
    press F10
    sleep 0.2
    title | grep -q "scaling: sharp" || fail "F10 after the refusal: title '$(title)'"
    finish
    # Asked for at the start: said, and the window opens with the sharp look.
    start --scaling crt
    grep -q "kovapply: no CRT look: " err.txt || fail "the refusal at the start is not said"
    press F10
    sleep 0.2
    title | grep -q "scaling: smooth" || fail "F10 after the refusal at the start: title '$(title)'"
    finish
    ;;
  limits)
    # --time-limit and --idle-limit end a window's run as the close button does, with the
    # log line why; a key held down (the keyboard's repeats) is no idleness.
    start --time-limit 6s
    ends_by_itself 10 "its time limit"
    grep -q "time is up (6 seconds)" err.txt || fail "the time limit is not said"
    start --idle-limit 8s
    xdotool keydown Down
    sleep 10
    kill -0 "$pid" 2>/dev/null || { xdotool keyup Down; fail "the idle limit ended the run while a key was held"; }
    xdotool keyup Down
    ends_by_itself 14 "its idle limit"
    grep -q "no key for 8 seconds" err.txt || fail "the idle limit is not said"
    ;;
  closed-outside)
    # The window destroyed from outside (as xdotool windowclose does it): the display's
    # errors about it end the run as the close button does, with 255 (not 1, nor a crash).
    start
    xdotool windowclose "$window"
    ends_by_itself 10 "the loss of its window"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
