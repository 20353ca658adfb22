#!/usr/bin/env bash
# The shell completion: bash's complete and compgen through the completion functions, with
# the words bash hands them. Its options are --help's, both ways; each option's value is
# completed as its kind in --help asks (a file, a folder, an emulator, a key script, a
# number); its OPL emulators and key names are the program's. The zsh completion names the
# same options and parses.
#   completion_test.sh KOVAPPLY KOVREAD SOURCE_DIR
set -uo pipefail
kovapply="$(realpath "$1")" kovread="$(realpath "$2")" source_dir="$(realpath "$3")"
completion="$source_dir/packaging/completion"
export LC_ALL=C
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

source "$completion/kovapply.bash"
source "$completion/kovread.bash"
for command in kovapply kovread; do
  complete -p "$command" 2>/dev/null | grep -q -- "-F _$command $command\$" ||
    fail "no 'complete -F _$command' for $command"
done

# What bash offers: COMPLETE COMMAND WORD... (the last word the one being completed, split
# as bash splits a line at ':' and '='), then TEXT (what readline replaces, unquoted).
# The matches land in $offered, one a line.
complete_words() {
  local text="${*: -1}"
  COMP_WORDS=("${@:1:$#-1}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}" COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  local function
  function="$(complete -p "$1" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')"
  "$function" "$1" "$text" "${COMP_WORDS[COMP_CWORD - 1]}"
  offered="$(printf '%s\n' "${COMPREPLY[@]}" | sort -u | sed '/^$/d')"
}
# compopt works only inside a completion bash runs itself.
compopt() { :; }

# The options in a --help text, as the man page test reads them.
help_options() {
  grep -oE '(^|[^A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*' | sed -E 's/^[^-]*//' | sort -u
}
compare_options() {  # PROGRAM BINARY
  local program="$1" binary="$2" help completed
  help="$("$binary" --help | help_options)"
  complete_words "$program" - -
  completed="$(grep -- '^-' <<<"$offered")"
  while read -r option; do
    [ -n "$option" ] && fail "$program --help lists $option, but its completion does not offer it"
  done < <(comm -23 <(echo "$help") <(echo "$completed"))
  while read -r option; do
    [ -n "$option" ] && fail "$program's completion offers $option, which $program --help does not list"
  done < <(comm -13 <(echo "$help") <(echo "$completed"))
}
compare_options kovapply "$kovapply"
compare_options kovread "$kovread"

# A folder with a file and a folder, for the values that are files and folders.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/inbox"
touch "$work/apply.keys"
cd "$work" || exit 1

emulators="$("$kovapply" --help | sed -n 's/.*--opl [A-Z]* *OPL emulator: //p' | sed 's/([^)]*)//g' |
  tr ',' '\n' | tr -d ' ' | sed '/^$/d' | sort)"
[ -n "$emulators" ] || fail "kovapply --help names no OPL emulators after --opl"

# Each option of --help that takes a value, by the value's name there.
while read -r option kind; do
  case "$kind" in
    FILE) expected="$(printf 'apply.keys\ninbox')" ;;
    DIR) expected="inbox" ;;
    EMULATOR) expected="$emulators" ;;
    NAME) expected="$(printf 'crt\nsharp\nsmooth\nwhole')" ;;  # --scaling's looks, each taken below
    N | TIME) expected="" ;;
    SCRIPT) expected="" ;;  # below
    *) fail "kovapply --help's $option takes a $kind, which neither this test nor the completion knows"
       continue ;;
  esac
  complete_words kovapply "$option" "" ""
  [ "$kind" = SCRIPT ] && { grep -qx Enter <<<"$offered" || fail "no key names after $option"; continue; }
  [ "$offered" = "$expected" ] || fail "after $option ($kind) the completion offers [${offered//$'\n'/ }], not [${expected//$'\n'/ }]"
done < <("$kovapply" --help | sed -nE 's/^ +(--[a-z0-9-]+) ([A-Z]+) .*/\1 \2/p')

# The emulators it offers are the ones the program takes, and a made-up one is refused.
for emulator in $emulators; do
  "$kovapply" --headless --opl "$emulator" --max-frames 1 >/dev/null 2>&1
  [ $? -eq 124 ] || fail "kovapply refuses --opl $emulator, which the completion offers"
done
"$kovapply" --headless --opl none-such --max-frames 1 >/dev/null 2>&1 && fail "kovapply takes --opl none-such"
# So are the window's looks.
for look in crt sharp smooth whole; do
  "$kovapply" --scaling "$look" --version >/dev/null 2>&1 || fail "kovapply refuses --scaling $look, which the completion offers"
done
"$kovapply" --scaling none-such --version >/dev/null 2>&1 && fail "kovapply takes --scaling none-such"

# Its key names are the program's: each one the program takes, and the program's named keys
# (the table in host/core/key_script.cpp) are all offered.
complete_words kovapply --keys "" ""
keys="$(grep -v ':$' <<<"$offered")"
if ! error="$("$kovapply" --headless --keys "$(echo $keys)" --max-frames 1 2>&1 >/dev/null)" &&
  ! grep -q "stopped after 1 frames" <<<"$error"; then
  fail "kovapply refuses a key name the completion offers: $error"
fi
for name in $(grep -oE '\{"[A-Za-z0-9]+", scan::' "$source_dir/host/core/key_script.cpp" | cut -d'"' -f2); do
  grep -qx "$name" <<<"$keys" || fail "the program knows the key $name, which the completion does not offer"
done

# Within a script, quoted or not, with the words bash splits at ':' and '='. Each case:
# the words, readline's text, and a match that must be offered.
check() {  # EXPECTED WORD... TEXT
  local expected="$1"
  shift
  complete_words "$@"
  grep -qxF -- "$expected" <<<"$offered" || fail "$* : expected '$expected' among [${offered//$'\n'/ }]"
}
check "wait:10 Down" kovapply --keys "'wait:10 Do" "wait:10 Do"
check 'Enter "Zed" PgDn' kovapply --keys '"Enter "Zed" Pg' 'Enter "Zed" Pg'
check "wait:10 hold:Down:" kovapply --keys "'wait:10 hold:Do" "wait:10 hold:Do"
check "Enter:" kovapply --keys hold : Ent Ent
check "Down:" kovapply --keys hold : ""
check "png:apply.keys" kovapply --keys "'png:app" "png:app"
check "Ctrl-Break" kovapply --keys "Ctrl-B" "Ctrl-B"
check "nuked" kovapply --opl = ""
check "satoh" kovapply --opl = sa sa
check "--opl=ken" kovapply "--opl=k" "--opl=k"
check "inbox" kovapply --inbox = ""
check "apply.keys" kovapply --screenshot app app
check "/#" kovapply / /
check "--json" kovread --j --j
check "apply.keys" kovread --json app app
check "inbox" kovread ""
complete_words kovread --follow "" ""
[ "$offered" = inbox ] || fail "after kovread --follow the completion offers [${offered//$'\n'/ }], not the folder alone"
check "inbox" kovread --follow = ""

# zsh: the same options as --help, and a file zsh parses.
zsh_completion="$completion/_kovapply"
for program in kovapply kovread; do
  help="$("${!program}" --help | help_options)"
  listed="$(sed -n "/^_${program}_options()/,/^}/p" "$zsh_completion" | grep -oE "'(\([^)]*\))?--?[A-Za-z][A-Za-z0-9-]*" |
    sed -E "s/^'(\([^)]*\))?//" | sort -u)"
  [ "$help" = "$listed" ] ||
    fail "zsh's _$program offers [$(echo $listed)], $program --help lists [$(echo $help)]"
done
if command -v zsh >/dev/null; then
  zsh -n "$zsh_completion" || fail "zsh does not parse $zsh_completion"
fi

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "completion: options as --help lists them, values by their kind, the program's emulators and keys"
