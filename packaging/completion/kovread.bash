# bash completion for kovread: its options, the files and folders it reads, a folder after
# --follow. Plain bash, loaded by the bash-completion package from its completions folder.
# A test compares the options with kovread --help's.

_kovread() {
  local word="$2" previous="${COMP_WORDS[COMP_CWORD - 1]}"
  # --follow=FOLDER: bash hands the '=' over as a word of its own.
  [[ $previous == = && ${COMP_WORDS[COMP_CWORD - 2]} == --follow ]] && previous=--follow
  if [[ $previous == --follow ]]; then
    compopt -o filenames
    mapfile -t COMPREPLY < <(compgen -d -- "$word")
  elif [[ $word == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--json --csv --check --follow -h --help --version" -- "$word")
  else
    compopt -o filenames
    mapfile -t COMPREPLY < <(compgen -f -- "$word")
  fi
}
complete -F _kovread kovread
