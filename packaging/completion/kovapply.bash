# bash completion for kovapply: its host options, the OPL emulators after --opl, the
# window's looks after --scaling, files and
# folders where an option asks for one, and the tokens of a key script after --keys
# (key names, wait:, hold:KEY:, the dumps' files), inside quotes too. Plain bash: it needs
# nothing of the bash-completion package, which loads it from its completions folder.
# A test compares the options with kovapply --help's and the key names with the program's.

_kovapply_flags="--window --terminal --headless --cp437 --no-blink --no-sound --telnet -h --help --version"
_kovapply_files="--keys-file --wav --dump-text --dump-attrs --screenshot --door --log"
_kovapply_folders="--inbox"
# Values with nothing to offer: numbers, times, an address.
_kovapply_numbers="--max-frames --time-limit --idle-limit --baud --colours --node --connect"
_kovapply_emulators="nuked woody ken satoh"
_kovapply_looks="sharp smooth whole crt"
_kovapply_key_names="Enter Esc Up Down Left Right PgUp PgDn Home End Ins Del Backspace Tab Space
  F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 Shift Ctrl Alt KeypadUp KeypadDown Ctrl-Break
  Ctrl-A Ctrl-B Ctrl-C Ctrl-D Ctrl-E Ctrl-F Ctrl-G Ctrl-H Ctrl-I Ctrl-J Ctrl-K Ctrl-L Ctrl-M
  Ctrl-N Ctrl-O Ctrl-P Ctrl-Q Ctrl-R Ctrl-S Ctrl-T Ctrl-U Ctrl-V Ctrl-W Ctrl-X Ctrl-Y Ctrl-Z"

# The matches of a key script's last token: keys and the token words, a key after hold:,
# a file after text:, attrs: and png:.
_kovapply_script_tokens() {
  local token="$1" name
  case "$token" in
    hold:*:*) ;;
    hold:*)
      for name in $_kovapply_key_names; do [[ hold:$name: == "$token"* ]] && echo "hold:$name:"; done ;;
    text:* | attrs:* | png:*)
      compgen -f -- "${token#*:}" | sed "s|^|${token%%:*}:|" ;;
    wait:*) ;;
    *)
      for name in $_kovapply_key_names wait: hold: text: attrs: png:; do
        [[ $name == "$token"* ]] && echo "$name"
      done ;;
  esac
}

_kovapply() {
  local replaced="$2" i=$COMP_CWORD word="${COMP_WORDS[COMP_CWORD]}"
  # The whole shell word, glued back from the pieces bash splits at ':' and '='.
  while ((i > 1)) && [[ ${COMP_WORDS[i]} == [:=] || ${COMP_WORDS[i - 1]} == [:=] ]]; do
    word="${COMP_WORDS[i - 1]}$word"
    ((i--))
  done
  local option="${COMP_WORDS[i - 1]}" head="" value="$word"
  if [[ $word == --*=* ]]; then
    option="${word%%=*}" head="$option=" value="${word#*=}"
  fi
  value="${value#[\"\']}"
  # Readline replaces only its own word ($2), the end of this one.
  local keep=$((${#head} + ${#value} - ${#replaced}))
  ((keep < 0)) && keep=0

  local matches=() match
  if [[ " $_kovapply_files " == *" $option "* ]]; then
    compopt -o filenames
    mapfile -t matches < <(compgen -f -- "$value")
  elif [[ " $_kovapply_folders " == *" $option "* ]]; then
    compopt -o filenames
    mapfile -t matches < <(compgen -d -- "$value")
  elif [[ $option == --opl ]]; then
    mapfile -t matches < <(compgen -W "$_kovapply_emulators" -- "$value")
  elif [[ $option == --scaling ]]; then
    mapfile -t matches < <(compgen -W "$_kovapply_looks" -- "$value")
  elif [[ $option == --keys ]]; then
    # The script so far, and its last token: each match keeps what comes before it.
    local before="" token="$value"
    if [[ $value == *[[:space:]]* ]]; then
      token="${value##*[[:space:]]}" before="${value%"$token"}"
    fi
    mapfile -t matches < <(_kovapply_script_tokens "$token")
    for i in "${!matches[@]}"; do matches[i]="$before${matches[i]}"; done
    compopt -o nospace
  elif [[ " $_kovapply_numbers " == *" $option "* ]]; then
    matches=()
  else
    mapfile -t matches < <(compgen -W "$_kovapply_flags $_kovapply_files $_kovapply_folders
      $_kovapply_numbers --opl --scaling --keys /#" -- "$value")
  fi
  COMPREPLY=()
  for match in "${matches[@]}"; do
    match="$head$match"
    COMPREPLY+=("${match:keep}")
  done
}
complete -F _kovapply kovapply
