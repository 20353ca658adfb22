#!/usr/bin/env bash
# Every place that states kovapply's licence states the same one: the SPDX identifier of
# the top CMakeLists.txt, the man pages' identifier and COPYRIGHT section, the AppStream
# metadata, the Debian copyright file and the licence text in LICENSE.
#   licence_test.sh SOURCE_DIR
set -uo pipefail
source_dir="$1"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

spdx="$(sed -n '1s/^# SPDX-License-Identifier: //p' "$source_dir/CMakeLists.txt")"
# The GNU GPL, as SPDX, Debian's copyright format and the licence's own words name it.
case "$spdx" in
  GPL-[0-9].0-or-later) number="${spdx:4:1}" debian="GPL-$number+" words="version $number or (at your option) any later version" ;;
  GPL-[0-9].0-only) number="${spdx:4:1}" debian="GPL-$number" words="version $number" ;;
  *) echo "FAIL: CMakeLists.txt's first line names no GNU GPL as SPDX does ('$spdx')"; exit 1 ;;
esac

for page in "$source_dir"/packaging/man/*.in; do
  grep -qxF ".\\\" SPDX-License-Identifier: $spdx" "$page" || fail "$(basename "$page") has no SPDX identifier $spdx"
  sed -n '/^\.SH COPYRIGHT/,/^\.SH/p' "$page" | tr '\n' ' ' | grep -qF "$words" ||
    fail "$(basename "$page")'s COPYRIGHT section does not say \"$words\""
done
grep -qF "<project_license>$spdx</project_license>" "$source_dir/packaging/kovapply.metainfo.xml.in" ||
  fail "the AppStream metadata does not name $spdx as the project's licence"

copyright="$source_dir/packaging/debian/copyright"
while read -r licence; do
  [ "$licence" = "$debian" ] || fail "packaging/debian/copyright licenses files under '$licence', not $debian"
done < <(awk '/^Files:/ { files = 1 } /^$/ { files = 0 } files && /^License:/ { print $2 }' "$copyright")
grep -q "^License: $debian\$" "$copyright" || fail "packaging/debian/copyright has no $debian"
grep -qi "all rights reserved" "$copyright" && fail "packaging/debian/copyright still reserves all rights"

common="/usr/share/common-licenses/GPL-$number"
if [ -f "$common" ]; then
  cmp -s "$source_dir/LICENSE" "$common" || fail "LICENSE is not the text of $common"
else
  grep -q "Version $number," "$source_dir/LICENSE" || fail "LICENSE is not version $number of the GNU GPL"
fi

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the licence is $spdx ($debian) everywhere it is stated"
