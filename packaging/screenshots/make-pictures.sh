#!/usr/bin/env bash
# The README's and the AppStream metadata's pictures, made by the program itself: each
# NAME.keys here is a headless key script that takes the picture (png:NAME.png) and ends
# the run with Ctrl-Break. make readme-pictures writes them here; the test writes them
# elsewhere and compares.
#   make-pictures.sh KOVAPPLY OUT_DIR
set -euo pipefail
kovapply="$(realpath "$1")"
out="$(mkdir -p "$2" && cd "$2" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"

for keys in "$here"/*.keys; do
  name="$(basename "$keys" .keys)"
  rm -f "$out/$name.png"
  status=0
  (cd "$out" && "$kovapply" --headless --keys-file "$keys" --max-frames 100000) || status=$?
  # 255: the script's Ctrl-Break.
  if [ $status -ne 255 ] || [ ! -s "$out/$name.png" ]; then
    echo "make-pictures: $name.keys ended with $status and wrote no $name.png" >&2
    exit 1
  fi
done
