#!/usr/bin/env bash
# Where the systemd units and the web servers' snippets install, after each sequence of
# configures of one build tree: the place follows the prefix of the last configure (make
# install PREFIX=/usr reconfigures a tree made for /usr/local), unless KOV_SYSTEMD_UNIT_DIR
# or KOV_WEB_CONF_DIR names one; the snippets go to /etc for /usr and /usr/local.
# Usage: unit_dir_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
n=0
check() {  # EXPECTED_UNIT_DIR EXPECTED_CONF_DIR "CONFIGURE ARGUMENTS" ...
  local expected=$1 expected_conf=$2 tree="$work/tree$((n += 1))" arguments
  shift 2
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
  got=$(sed -n 's|.*file(INSTALL DESTINATION "\([^"]*\)/lighttpd/conf-available".*|\1|p' "$tree/packaging/cmake_install.cmake")
  if [ "$got" != "$expected_conf" ]; then
    echo "after configures with [$(printf '%s; ' "$@")]: the snippets go under '$got', not $expected_conf"
    failed=1
  fi
}
check /usr/local/lib/systemd/system /etc ""
check /lib/systemd/system /etc "-DCMAKE_INSTALL_PREFIX=/usr"
check /lib/systemd/system /etc "" "-DCMAKE_INSTALL_PREFIX=/usr"
check /opt/kov/lib/systemd/system /opt/kov/etc "-DCMAKE_INSTALL_PREFIX=/usr" "-DCMAKE_INSTALL_PREFIX=/opt/kov"
check /etc/systemd/system /srv/etc "-DKOV_SYSTEMD_UNIT_DIR=/etc/systemd/system -DKOV_WEB_CONF_DIR=/srv/etc" \
  "-DCMAKE_INSTALL_PREFIX=/usr"
exit $failed
