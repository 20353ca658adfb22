#!/usr/bin/env bash
# make windows-test: the Windows programs under Wine against the Linux ones, on the same
# scripts and files. Headless runs give the same text and attribute dumps, screenshots, WAV
# and record; kovread the same output; the window under Xvfb the same screenshot, its keys
# from xdotool; the console its keys from the console's input and its end from Ctrl-C; the
# file service its own tests, the save its refusals and its writes in place; a board's door
# the same record in the inbox.
# Usage: tests/windows/run.sh LINUX_BUILD WINDOWS_BUILD WORK_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
linux_build=$(cd "$1" && pwd)
windows_build=$(cd "$2" && pwd)
mkdir -p "$3"
work=$(cd "$3" && pwd)
kovapply=$linux_build/host/kovapply
kovread=$linux_build/kovread/kovread
kovapply_exe=$windows_build/host/kovapply.exe
kovread_exe=$windows_build/kovread/kovread.exe
tools=$windows_build/tests/windows

passed=0
failed=0
ok() { echo "ok: $1"; passed=$((passed + 1)); }
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }
check() {  # check NAME COMMAND...: passes when the command does; its output shown when it fails
  local name=$1
  shift
  if "$@" > "$work/check.log" 2>&1; then ok "$name"; else fail "$name"; sed 's/^/  /' "$work/check.log"; fi
}
# Each file of the Linux run's folder is the same bytes in the Windows run's, and no file more.
same_files() {  # same_files LINUX_DIR WINDOWS_DIR
  local file result=0
  for file in $(cd "$1" && ls); do
    if ! cmp -s "$1/$file" "$2/$file"; then echo "  differs: $file"; result=1; fi
  done
  [ "$(cd "$1" && ls)" = "$(cd "$2" && ls)" ] || { echo "  files: $(cd "$2" && ls | tr '\n' ' ')"; result=1; }
  return $result
}

# A virtual X server for the window and for the console's own window, which Wine opens
# there; Wine's prefix is made (once) with it, so that its desktop has a display.
for n in $(seq 120 199); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
# No .NET or HTML engine: Wine would offer to download them when its prefix is made.
export DISPLAY=":$n" WINEPREFIX=$work/wine WINEDEBUG=-all SDL_AUDIODRIVER=dummy WINEDLLOVERRIDES="mscoree,mshtml="
nobody=
trap 'wineserver -k 2>/dev/null; kill $xvfb 2>/dev/null; [ -z "$nobody" ] || rm -rf "$nobody"' EXIT
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
wineserver -k 2>/dev/null
start=$(date +%s)
wineboot -i > /dev/null 2>&1
echo "Wine $(wine --version 2>/dev/null) ready after $(($(date +%s) - start)) s"

# --- The zip's programs: no path of the folders they were built in (their libraries' too) ---
no_build_paths() {
  local zip name folder result=0
  zip=$(ls "$windows_build"/kovapply-*-windows-x86_64.zip)
  for name in kovapply.exe kovread.exe; do
    for folder in "$here" "$windows_build"; do
      if unzip -p "$zip" "*/$name" | grep -aqF "$folder/"; then
        echo "  $name holds $folder: $(unzip -p "$zip" "*/$name" | strings -a | grep -F -m1 "$folder/")"
        result=1
      fi
    done
  done
  return $result
}
check "zip: the programs hold no path of the folders they were built in" no_build_paths

# --- The file service's own tests, and its writes in place as an unprivileged user ---------
check "file service" wine "$tools/platform_windows_tests.exe" --gtest_brief=1
# Outside the build tree, whose folders an unprivileged user may not be let into.
nobody=$(mktemp -d /tmp/kovapply-windows-test-XXXXXX)
chmod 755 "$nobody"
mkdir -p "$nobody/home" "$nobody/wine" "$nobody/refusing" "$nobody/linked" "$nobody/elsewhere"
head -c 40 /dev/zero | tr '\0' e > "$nobody/refusing/APPLY.KOV"
head -c 40 /dev/zero | tr '\0' x > "$nobody/elsewhere/mine"
ln "$nobody/elsewhere/mine" "$nobody/linked/APPLY.KOV"
cp "$tools/platform_windows_tests.exe" "$nobody/"
chown -R nobody:nogroup "$nobody/home" "$nobody/wine" "$nobody/elsewhere" "$nobody/refusing/APPLY.KOV"
# The directories stay root's: the unprivileged user may write APPLY.KOV, not add a file.
windows_path() { echo "Z:${1//\//\\}"; }
check "file service: in place where the directory refuses" \
  setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$nobody/home" WINEPREFIX="$nobody/wine" \
  KOV_REFUSING_DIRECTORY="$(windows_path "$nobody/refusing")" \
  KOV_REFUSING_LINK_DIRECTORY="$(windows_path "$nobody/linked")" \
  wine "$nobody/platform_windows_tests.exe" --gtest_brief=1 --gtest_filter='*InPlace*'

# --- Headless key scripts: every output the same bytes --------------------------------------
form='"Zoé" Enter "None" Enter "Pat" Enter "01-02-75" Enter "Main St 1" Enter "12345" Enter "Oslo"
Enter "555-0101" Enter "555-0102" Enter y "The Pit" Enter "Zed" Enter "Nobody" Enter "555-0199" Enter
"24h" Enter "14400" Enter Y "Void Crew" Enter "Coding" Enter "Because" Enter y wait:10 text:saved.txt
attrs:saved.hex Space wait:10 Down Down Down Down Enter'
echo "wait:60 text:menu.txt Enter wait:30 $form" > "$work/form.keys"
headless() {  # headless NAME KEYS_FILE [SETUP]: the same script on Linux and under Wine
  local name=$1 keys=$2 setup=${3:-}
  rm -rf "$work/$name"
  mkdir -p "$work/$name/linux" "$work/$name/windows"
  local side
  for side in linux windows; do
    (
      cd "$work/$name/$side" || exit 1
      [ -z "$setup" ] || eval "$setup"
      local program=("$kovapply")
      [ "$side" = windows ] && program=(wine "$kovapply_exe")
      "${program[@]}" --headless --keys-file "$keys" --max-frames 30000 --screenshot shot.png \
        --dump-text end.txt --dump-attrs end.hex --wav run.wav > stdout.txt 2> stderr.txt
      echo "$?" > exit.txt
      chmod -R u+w . 2>/dev/null
    )
  done
  same_files "$work/$name/linux" "$work/$name/windows"
}
check "headless: the whole run (dumps, screenshots, WAV, record)" headless whole "$here/tests/packaging/whole_run.keys"
check "headless: the form" headless form "$work/form.keys"
# The other emulators' sound: woody's and satoh's the same bytes too; ken's differs, its
# tables and envelopes made by the C library's pow and sin, whose last bits MinGW's and
# glibc's give differently.
emulators() {
  local opl side
  for opl in woody satoh; do
    rm -rf "$work/opl-$opl"
    mkdir -p "$work/opl-$opl/linux" "$work/opl-$opl/windows"
    for side in linux windows; do
      local program=("$kovapply")
      [ "$side" = windows ] && program=(wine "$kovapply_exe")
      (cd "$work/opl-$opl/$side" && "${program[@]}" --headless --opl "$opl" --keys 'wait:200 Right' \
        --max-frames 1400 --wav run.wav > /dev/null 2>&1)
    done
    same_files "$work/opl-$opl/linux" "$work/opl-$opl/windows" || return 1
  done
}
check "headless: the woody and satoh emulators' WAV" emulators
record=$here/tests/kovread/fixtures/form.kov
# --inbox: the record delivered into the inbox, a file of its own; the run's own directory gone.
inbox() {
  rm -rf "$work/inbox"
  mkdir -p "$work/inbox/linux" "$work/inbox/windows"
  (cd "$work/inbox/linux" && "$kovapply" --headless --keys-file "$work/form.keys" --max-frames 20000 --inbox . \
    > /dev/null 2>&1)
  (cd "$work/inbox/windows" && wine "$kovapply_exe" --headless --keys-file "$work/form.keys" --max-frames 20000 \
    --inbox . > /dev/null 2> log.txt)
  local linux windows
  linux=$(ls "$work"/inbox/linux/*.KOV) && windows=$(ls "$work"/inbox/windows/*.KOV) || return 1
  cmp "$linux" "$windows" && grep -q "application kept as .*$(basename "$windows")" "$work/inbox/windows/log.txt" &&
    ! ls "$WINEPREFIX"/drive_c/users/*/Temp/kovapply-call-* > /dev/null 2>&1
}
check "inbox: the record delivered, the call's directory removed" inbox
check "save: an older record replaced whole" headless replaced "$work/form.keys" "cp '$record' APPLY.KOV"
check "save: a read-only record refused (run-time error 5), kept as it was" \
  headless read-only "$work/form.keys" "cp '$record' APPLY.KOV && chmod a-w APPLY.KOV"
check "save: the run-time error said" grep -q "Runtime error 005" "$work/read-only/windows/stdout.txt"
check "save: nothing left beside the record" test "$(cd "$work/replaced/windows" && ls APPLY.*)" = APPLY.KOV

# --- kovread: the same output on the same files ---------------------------------------------
reads=$work/kovread
rm -rf "$reads"
mkdir -p "$reads/inbox/sub"
cp "$record" "$reads/APPLY.KOV"
cat "$record" "$record" > "$reads/two.kov"
head -c 700 "$record" > "$reads/cut.kov"
{ cat "$record"; head -c 100 "$record"; } > "$reads/tail.kov"
cp "$record" "$reads/damaged.kov"
printf '\310' | dd of="$reads/damaged.kov" bs=1 seek=0 conv=notrunc status=none
printf '\033[2J\007\r\n\032\377\202' | dd of="$reads/damaged.kov" bs=1 seek=100 conv=notrunc status=none
cp "$record" "$reads/inbox/20260101-120000.000-René.kov"
cp "$reads/damaged.kov" "$reads/inbox/b.kov"
cp "$record" "$reads/inbox/.hidden.kov"
cp "$record" "$reads/inbox/sub/x.kov"
read_same() {  # read_same ARGS...: stdout, stderr and exit code alike
  (
    cd "$reads" || exit 1
    "$kovread" "$@" > linux.out 2> linux.err < two.kov
    echo "$?" >> linux.err
    wine "$kovread_exe" "$@" > windows.out 2> windows.err < two.kov
    echo "$?" >> windows.err
    cmp -s linux.out windows.out && cmp -s linux.err windows.err
  )
}
check "kovread: a record as text" read_same APPLY.KOV
check "kovread: JSON" read_same --json APPLY.KOV two.kov
check "kovread: CSV with a damaged record and a tail" read_same --csv two.kov tail.kov damaged.kov
check "kovread: --check" read_same --check APPLY.KOV cut.kov tail.kov damaged.kov
check "kovread: an inbox folder" read_same inbox
check "kovread: an inbox folder as JSON" read_same --json inbox/
check "kovread: standard input" read_same --csv -
check "kovread: a missing file and a bad option" read_same nothere.kov
check "kovread: --help and --version" read_same --help

# --- The window under Xvfb: xdotool's keys reach it; the screen as Linux's window shows it --
window() {  # window DIR CLOSE PROGRAM...: the help page by the keys, its exact frame (Shift+F12),
  # then closed: by Alt+F4 (Windows takes it for the close button), or SIGTERM (X without a
  # window manager has no close key)
  local dir=$1 close=$2
  shift 2
  rm -rf "$dir"
  mkdir -p "$dir"
  (
    cd "$dir" || exit 1
    "$@" --window --no-sound > stdout.txt 2> stderr.txt &
    local pid=$! id=
    # xdotool's search ends with BadWindow when any window goes while it walks the tree
    # (as happened under load): asked again until it names the program's.
    for _ in $(seq 60); do
      id=$(xdotool search --name '^kovapply' 2>/dev/null | head -1)
      [ -n "$id" ] && break
      sleep 0.5
    done
    sleep 4
    xdotool windowfocus "$id"
    local key
    for key in Down Down Down Return; do
      xdotool keydown "$key"; sleep 0.1; xdotool keyup "$key"; sleep 0.1
    done
    sleep 1.5
    xdotool keydown Shift_L keydown F12; sleep 0.1; xdotool keyup F12 keyup Shift_L
    sleep 1
    if [ "$close" = alt-f4 ]; then
      xdotool keydown Alt_L keydown F4; sleep 0.1; xdotool keyup F4 keyup Alt_L
    else
      kill -TERM "$pid"
    fi
    wait "$pid"
    echo "$?" > exit.txt
  )
}
window "$work/window/linux" sigterm "$kovapply"
window "$work/window/windows" alt-f4 wine "$kovapply_exe"
mkdir -p "$work/window/headless"
(cd "$work/window/headless" && "$kovapply" --headless --keys 'wait:100 Down Down Down Enter wait:60 png:help.png' \
  --max-frames 200 > /dev/null)
check "window: the help page after xdotool's keys, as headless draws it" \
  cmp "$work/window/headless/help.png" "$work/window/windows/kovapply-001.png"
check "window: the same frame as the Linux window's" cmp "$work/window/linux/kovapply-001.png" "$work/window/windows/kovapply-001.png"
check "window: closed, it ends as Ctrl-Break does (255)" test "$(cat "$work/window/windows/exit.txt")" = 255

# --- The console: keys from its input, the layout's characters, Ctrl-C ----------------------
console=$work/console
rm -rf "$console"
mkdir -p "$console/linux" "$console/windows"
(cd "$console/linux" && "$kovapply" --headless --keys "wait:60 Enter wait:30 $form" --max-frames 20000 \
  --dump-text end.txt > /dev/null; echo "$?" > exit.txt)
(cd "$console/windows" && wine "$tools/console_user.exe" form "$kovapply_exe" --terminal --no-sound \
  --dump-text end.txt > /dev/null 2>&1; echo "$?" > exit.txt)
rm -f "$console"/linux/saved.* "$console"/windows/saved.*
check "console: the form typed at the console, the same record (é by the layout)" \
  same_files "$console/linux" "$console/windows"
# What the console front end writes, drawn by a VT emulator: the help page as headless
# dumps it, text and colours. (Wine's console keeps the sequences as characters; read back,
# they are the bytes as written.)
mkdir -p "$console/help"
(cd "$console/help" && "$kovapply" --headless --keys 'wait:100 Down Down Down Enter wait:60 text:help.txt attrs:help.hex' \
  --max-frames 200 > /dev/null 2>&1)
(cd "$console/help" && wine "$tools/console_user.exe" help "$kovapply_exe" --terminal --no-sound > /dev/null 2>&1)
check "console: what it draws, in a VT emulator, the help page's text and colours" \
  /usr/bin/python3 "$here/tests/windows/console_screen.py" "$console/help/console.txt" "$console/help/help.txt" \
  "$console/help/help.hex"
for event in ctrl-c ctrl-c-event; do
  code=$(cd "$console/windows" && wine "$tools/console_user.exe" "$event" "$kovapply_exe" --terminal --no-sound \
    > /dev/null 2>&1; echo $?)
  check "console: $event ends the run (255)" test "$code" = 255
done
code=$(cd "$console/windows" && wine "$tools/console_user.exe" ctrl-c-event "$kovapply_exe" --window --no-sound \
  > /dev/null 2>&1; echo $?)
check "console: the console's Ctrl-C ends a window's run (255)" test "$code" = 255

# --- A board's DOOR32 door: the caller's socket handed over, the form typed over it ----------
door_port=$((20000 + $$ % 20000))
door() {  # door NAME MODE [--stdio --telnet]: board.exe under Wine runs kovapply.exe; the caller
  # is door_call.py
  local dir=$work/door-$1 mode=$2 stdio=${3:-} telnet=${4:-}
  rm -rf "$dir"
  mkdir -p "$dir/node" "$dir/inbox"
  door_port=$((door_port + 1))
  wine "$tools/board.exe" $stdio "$door_port" "$(windows_path "$dir/node")" "$kovapply_exe" $telnet \
    --inbox "$(windows_path "$dir/inbox")" > "$dir/board.txt" 2> "$dir/log.txt" &
  local board=$!
  python3 "$here/tests/windows/door_call.py" "$mode" "$door_port" || { kill "$board"; return 1; }
  wait "$board"
  echo "$?" > "$dir/exit.txt"
}
door_linux() {
  local dir=$work/door-linux
  rm -rf "$dir"
  mkdir -p "$dir/node" "$dir/inbox"
  python3 "$here/tests/windows/door_call.py" board $((door_port + 100)) "$dir/node" "$kovapply" --inbox "$dir/inbox"
}
check "door: the form over the board's socket on Linux" door_linux
check "door: the form over the board's socket under Wine" door whole caller
check "door: the record in the inbox the same as Linux's" cmp "$work"/door-linux/inbox/*.KOV "$work"/door-whole/inbox/*.KOV
check "door: the door ended by the menu (0)" test "$(cat "$work/door-whole/exit.txt")" = 0
check "door: a caller who hangs up" door hang-up hang-up
check "door: the call ended by the hang-up (255)" test "$(cat "$work/door-hang-up/exit.txt")" = 255
check "door: the hang-up in the board's log" grep -q "the caller hung up" "$work/door-hang-up/log.txt"
check "door: nothing kept of a form not saved" test -z "$(ls "$work/door-hang-up/inbox")"
check "telnet: the form over a socket on standard input and output (--telnet)" door telnet caller --stdio --telnet
check "telnet: the record the door's" cmp "$work"/door-linux/inbox/*.KOV "$work"/door-telnet/inbox/*.KOV

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
