#!/usr/bin/env bash
# Installs the Debian packages kovapply needs to build, run and test, where they are
# missing. As root it uses apt-get; otherwise it prints the exact command and stops.
#   install-deps.sh          what make build and make run need
#   install-deps.sh --deb    and make deb's tools; --web: the page's; --windows: the Windows
#                            build's; --windows-test: its tests'; --test: everything
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  libsdl2-dev libadplug-dev zlib1g-dev
  # the VGA's 8x16 shapes (default8x16), which the adapter's font is built from
  console-data
)
# What make deb needs: dpkg-buildflags and dpkg-shlibdeps, and file, which CPack asks.
deb_packages=(dpkg-dev file)
# The page (make web): Emscripten, and dpkg-dev to unpack the source packages it is built from.
web_packages=(emscripten dpkg-dev python3)
command -v npm > /dev/null || web_packages+=(npm)
# The Windows build (make windows): MinGW-w64 with POSIX threads, dpkg-dev to unpack the
# source packages its libraries are built from, zip for the archive.
windows_packages=(g++-mingw-w64-x86-64-posix dpkg-dev zip)
# Its tests (make windows-test, part of make test): Wine, GoogleTest's sources to build for
# Windows, a virtual X server and xdotool for the window, xdpyinfo to see it is up, a VT
# emulator for Python (pyte) to draw what the console front end writes.
windows_test_packages=("${windows_packages[@]}" wine wine64 googletest xvfb xauth x11-utils xdotool python3-pyte)
if [ "${1:-}" = "--deb" ]; then
  packages+=("${deb_packages[@]}")
fi
if [ "${1:-}" = "--web" ]; then
  packages+=("${web_packages[@]}")
fi
if [ "${1:-}" = "--windows" ]; then
  packages+=("${windows_packages[@]}")
fi
if [ "${1:-}" = "--windows-test" ]; then
  packages+=("${windows_test_packages[@]}")
fi
if [ "${1:-}" = "--test" ]; then
  # The test build's and the benchmarks' libraries (make bench and make soak take these too).
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev)
  # Tools the tests use when present: the reference HSC player, sox, a virtual X server
  # with keyboard layouts, a window manager (for full screen) and xdotool to type into it.
  packages+=(adplay sox xvfb xauth x11-xkb-utils xkb-data openbox xdotool tmux clang libclang-rt-14-dev)
  # strace shows the save's flushes (the directory after the rename).
  packages+=(strace)
  # The window's CRT look in the tests: Mesa's software OpenGL (llvmpipe) for the virtual X
  # server, and xwd to read back what the window shows.
  packages+=(libgl1-mesa-dri x11-apps)
  # make bench's table: timing whole commands, reading the benchmarks' JSON, the arithmetic,
  # and DOSBox to measure the window's CPU share against.
  packages+=(hyperfine jq time bc x11-utils dosbox)
  # A real telnet client, and systemd's socket activation to serve it (the calls' tests).
  packages+=(telnet systemd)
  # The web servers the receiver's recipes are for, run on 127.0.0.1 by its tests (and
  # wrk for its benchmark).
  packages+=(lighttpd lighttpd-modules-lua nginx fcgiwrap apache2 libapache2-mod-qos wrk)
  # The package's tests: make deb, lintian, the desktop entry's, the AppStream metadata's and
  # the man pages' checkers, and zsh to parse its completion.
  packages+=("${deb_packages[@]}" lintian desktop-file-utils appstream man-db groff-base zsh)
  # The page, and the browsers its tests run in.
  packages+=("${web_packages[@]}" chromium firefox-esr)
  # The Windows programs, built and run under Wine.
  packages+=("${windows_test_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

command="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "kovapply needs these Debian packages: ${missing[*]}" >&2
  echo "Install them as root with:" >&2
  echo "  apt-get update && $command" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another install may hold the package lock (a second build on the same machine): wait for it.
apt_wait=(-o DPkg::Lock::Timeout=600)
apt-get "${apt_wait[@]}" update -qq
apt-get "${apt_wait[@]}" install -y --no-install-recommends "${missing[@]}"
