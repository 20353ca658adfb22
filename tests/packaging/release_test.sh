#!/usr/bin/env bash
# The build's release check (packaging/release.cmake) over small changelogs: the version
# must head both with the same day; an [Unreleased] section above it is fine.
#   release_test.sh SOURCE_DIR
set -uo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

debian_entry() {  # VERSION "DAY MON YEAR"
  printf 'kovapply (%s) unstable; urgency=medium\n\n  * A release.\n\n' "$1"
  printf ' -- kovapply maintainers <kovapply@kov.example>  Thu, %s 12:00:00 +0000\n' "$2"
}
# EXPECTED (a date, or a word the message must hold) DEBIAN_VERSION DEBIAN_DAY CHANGELOG_MD
check() {
  local expected="$1"
  debian_entry "$2" "$3" >"$work/changelog"
  printf '# Changelog\n\n%b' "$4" >"$work/CHANGELOG.md"
  local output
  output="$(cmake -DVERSION=0.2.0 -DDEBIAN_CHANGELOG="$work/changelog" -DCHANGELOG_MD="$work/CHANGELOG.md" \
    -P "$source_dir/packaging/release.cmake" 2>&1)"
  local status=$?
  case "$expected" in
    [0-9]*) [ $status -eq 0 ] && grep -qF "release 0.2.0 of $expected" <<<"$output" ;;
    *) [ $status -ne 0 ] && grep -qF "$expected" <<<"$output" ;;
  esac || {
    echo "FAIL: debian $2 of $3, CHANGELOG.md '$4': expected '$expected', got (exit $status):"
    echo "$output"
    failed=1
  }
}
check 2027-01-05 0.2.0 "5 Jan 2027" '## [Unreleased]\n\n### Fixed\n\n- x\n\n## [0.2.0] - 2027-01-05\n\n## [0.1.0] - 2026-12-24\n'
check 2027-01-05 0.2.0 "5 Jan 2027" '## 0.2.0 - 2027-01-05\n'
check "CHANGELOG.md: its newest release (0.1.0 of 2026-12-24)" 0.2.0 "5 Jan 2027" '## [Unreleased]\n\n## [0.1.0] - 2026-12-24\n'
check "CHANGELOG.md: its newest release (0.2.0 of 2027-01-04)" 0.2.0 "5 Jan 2027" '## [0.2.0] - 2027-01-04\n'
check "CHANGELOG.md: its newest release (none)" 0.2.0 "5 Jan 2027" '## [Unreleased]\n'
check "packaging/debian/changelog: its first entry is not for version 0.2.0" 0.1.0 "24 Dec 2026" \
  '## [0.2.0] - 2026-12-24\n'
[ $failed -eq 0 ] && echo "the release check takes and refuses what it should"
exit $failed
