#!/usr/bin/env bash
# The options a program's --help names and those its man page describes under OPTIONS
# (each .TP entry whose tag starts with an option) must be the same.
#   man_page_options.sh BINARY MAN_PAGE_SOURCE
set -euo pipefail
binary="$1" page="$2"
program="$(basename "$binary")"
export LC_ALL=C

help_text="$("$binary" --help)"
# Every -x and --name in the help text, wherever it stands (but not Ctrl-C or 100-105).
help_options="$(grep -oE '(^|[^A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*' <<<"$help_text" |
  sed -E 's/^[^-]*//' | sort -u)"
# The tag line after each .TP in the OPTIONS section, its \-x and \-\-name words.
page_options="$(awk '
  /^\.SH/ { in_options = ($0 ~ /^\.SH "?OPTIONS"?$/); next }
  in_options && tag { print; tag = 0; next }
  in_options && /^\.TP/ { tag = 1 }' "$page" |
  grep -oE '\\-(\\-)?[A-Za-z][A-Za-z0-9\\-]*' | sed 's/\\-/-/g' | sort -u || true)"

status=0
while read -r option; do
  [ -n "$option" ] || continue
  echo "$program --help lists $option, but $page has no entry for it under OPTIONS" \
       "(add a .TP entry whose tag is ${option//-/\\-})"
  status=1
done < <(comm -23 <(echo "$help_options") <(echo "$page_options"))
while read -r option; do
  [ -n "$option" ] || continue
  echo "$page describes $option under OPTIONS, but $program --help does not list it"
  status=1
done < <(comm -13 <(echo "$help_options") <(echo "$page_options"))
[ $status -eq 0 ] && echo "$program: --help and $page name the same $(wc -l <<<"$help_options") options"
exit $status
