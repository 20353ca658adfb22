#!/usr/bin/env bash
# The libraries the Windows build links, from the Debian source packages of the versions the
# native build links (scripts/debian-sources.sh, into DIR/src): AdPlug and libbinio are
# compiled by the project's own build from there, as for the page (web/adplug.cmake); SDL2
# is built here with its own CMake build and the project's MinGW-w64 toolchain, as a static
# library, into DIR/prefix. Nothing of them enters the repository.
# Usage: scripts/windows-deps.sh DIR JOBS   (does nothing when DIR holds this very build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${2:-4}
toolchain=$here/cmake/mingw-w64-x86_64.cmake

"$here/scripts/debian-sources.sh" "$dir" libsdl2-dev libadplug-dev libbinio-dev

# What the build is made of: the sources, the compiler, the toolchain file and this script.
want="$(cat "$dir/sources.stamp") mingw=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"
want="$want $(cat "$toolchain" "$0" | sha256sum | cut -c1-16)"
stamp="$dir/prefix.stamp"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -f "$dir/prefix/lib/libSDL2.a" ]; then exit 0; fi

echo "Building SDL2 for Windows in $dir"
rm -rf "$dir/prefix" "$dir/sdl2-build"
# The window and the sound only: no game controllers, haptics or sensors. SDL's file names
# (in its asserts and errors) are mapped away from this folder, so the program does not
# hold the path it was built in.
prefix_map="-ffile-prefix-map=$dir/src/libsdl2=libsdl2 -ffile-prefix-map=$dir/sdl2-build=libsdl2"
cmake -S "$dir/src/libsdl2" -B "$dir/sdl2-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dir/prefix" -DCMAKE_C_FLAGS="$prefix_map" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF > "$dir/sdl2.log" 2>&1 &&
  ninja -C "$dir/sdl2-build" -j "$jobs" install >> "$dir/sdl2.log" 2>&1 ||
  { tail -n 30 "$dir/sdl2.log" >&2; echo "windows-deps: SDL2 did not build (all of it: $dir/sdl2.log)" >&2; exit 1; }
rm -rf "$dir/sdl2-build"
echo "$want" > "$stamp"
