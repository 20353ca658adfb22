# bash completion for kovread: its options, and the files and folders it reads. Plain
# bash, loaded by the bash-completion package from its completions folder. A test compares
# the options with kovread --help's.

_kovread() {
  local word="$2"
  if [[ $word == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--json --csv --check -h --help --version" -- "$word")
  else
    compopt -o filenames
    mapfile -t COMPREPLY < <(compgen -f -- "$word")
  fi
}
complete -F _kovread kovread
