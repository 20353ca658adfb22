#!/usr/bin/env bash
# Builds the Debian package in BUILD_DIR (a release build of its own, configured for /usr
# with Debian's hardening flags, as Debian builds its packages) and prints its path.
#   packaging/build-deb.sh [BUILD_DIR] [JOBS]
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-build/deb}"
jobs="${2:-$(nproc)}"

# Every date in the package (its files' times, the man pages') is the changelog's first
# entry's, as dpkg-buildpackage sets it, unless the caller set one: two builds of the same
# sources give the same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l "$source_dir/packaging/debian/changelog" -S Timestamp)"
fi
export SOURCE_DATE_EPOCH

# Debug information is left out: the package's binaries are stripped.
flags() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g \
    dpkg-buildflags --get "$1"
}
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOV_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
ninja -C "$build_dir" -j "$jobs" >/dev/null
cd "$build_dir"
rm -f kovapply_*.deb
cpack -G DEB >/dev/null
ls "$PWD"/kovapply_*.deb
