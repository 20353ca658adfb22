#!/usr/bin/env bash
# Where the systemd units install, after each sequence of configures of one build tree:
# the place follows the prefix of the last configure (make install PREFIX=/usr reconfigures
# a tree made for /usr/local), unless KOV_SYSTEMD_UNIT_DIR names one.
# Usage: unit_dir_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
n=0
check() {  # EXPECTED_DIR "CONFIGURE ARGUMENTS" ...
  local expected=$1 tree="$work/tree$((n += 1))" arguments
  shift
  for arguments in "$@"; do
    # shellcheck disable=SC2086  # each case's arguments are split on purpose
    cmake -S "$source_dir" -B "$tree" -G Ninja -DKOV_TESTS=OFF $arguments >/dev/null || { failed=1; return; }
  done
  local got
  got=$(sed -n 's|.*file(INSTALL DESTINATION "\([^"]*\)".*kovapply\.socket.*|\1|p' "$tree/packaging/cmake_install.cmake")
  if [ "$got" != "$expected" ]; then
    echo "after configures with [$(printf '%s; ' "$@")]: units go to '$got', not $expected"
    failed=1
  fi
}
check /usr/local/lib/systemd/system ""
check /lib/systemd/system "-DCMAKE_INSTALL_PREFIX=/usr"
check /lib/systemd/system "" "-DCMAKE_INSTALL_PREFIX=/usr"
check /opt/kov/lib/systemd/system "-DCMAKE_INSTALL_PREFIX=/usr" "-DCMAKE_INSTALL_PREFIX=/opt/kov"
check /etc/systemd/system "-DKOV_SYSTEMD_UNIT_DIR=/etc/systemd/system" "-DCMAKE_INSTALL_PREFIX=/usr"
exit $failed
