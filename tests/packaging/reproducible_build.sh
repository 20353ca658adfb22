#!/usr/bin/env bash
# Two copies of the sources, in folders of different names and depths, build the same
# bytes with the README's commands: make build's kovapply and kovread, make web's page and
# make deb's package. A file that holds the path of the folder it was built in is named.
#   reproducible_build.sh SOURCE_DIR WEB_SOURCES JOBS
# WEB_SOURCES is what scripts/debian-sources.sh fetched (make test's build/web-deps); each
# copy gets its own copy of it, so that its path differs too.
set -euo pipefail
source_dir="$1" web_sources="$2" jobs="$3"
export LC_ALL=C
# The outer make's settings are not this make's.
unset MAKEFLAGS MAKELEVEL MFLAGS

work="$(mktemp -d "${TMPDIR:-/tmp}/kov-reproducible.XXXXXX")"
trap 'rm -rf "$work"' EXIT
copies=("$work/a/src" "$work/second-folder/kovapply-clone")

for copy in "${copies[@]}"; do
  mkdir -p "$copy" "$copy.web-sources"
  tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
  cp -r "$web_sources/." "$copy.web-sources"
  if ! make -C "$copy" --no-print-directory build web deb JOBS="$jobs" WEB_SOURCES="$copy.web-sources" \
       >"$copy.log" 2>&1; then
    echo "FAIL: make build web deb failed in $copy:"
    tail -n 40 "$copy.log"
    exit 1
  fi
done

first="${copies[0]}" second="${copies[1]}"
files=(build/release/host/kovapply build/release/kovread/kovread)
files+=($(cd "$first" && ls build/web/* build/deb/kovapply_*.deb))
failures=0
for file in "${files[@]}"; do
  for copy in "${copies[@]}"; do
    if grep -aqF "$work" "$copy/$file"; then
      echo "FAIL: $file holds the path of the folder it was built in ($copy)"
      failures=$((failures + 1))
    fi
  done
  if ! cmp -s "$first/$file" "$second/$file"; then
    echo "FAIL: $file differs between the builds in the two folders"
    failures=$((failures + 1))
    case "$file" in
      *.deb) diff <(dpkg-deb -c "$first/$file") <(dpkg-deb -c "$second/$file") | head -n 20 || true ;;
    esac
  fi
done
if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the same ${#files[@]} files from both folders: ${files[*]}"
