#!/usr/bin/env bash
# A man page formats without a single warning from groff (all warnings on) or man.
#   man_page_format.sh PAGE
set -euo pipefail
page="$1"
export LC_ALL=C.UTF-8 MANWIDTH=80
groff_warnings="$(groff -wall -man -Tutf8 -z "$page" 2>&1)"
man_warnings="$(man --warnings -l "$page" 2>&1 >/dev/null)"
if [ -n "$groff_warnings$man_warnings" ]; then
  printf '%s: warnings:\n%s\n%s\n' "$page" "$groff_warnings" "$man_warnings"
  exit 1
fi
echo "$page: no warnings"
