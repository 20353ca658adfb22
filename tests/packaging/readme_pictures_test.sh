#!/usr/bin/env bash
# The committed pictures (packaging/screenshots/*.png, shown by the README and the AppStream
# metadata) are the bytes this build's kovapply makes from their key scripts.
#   readme_pictures_test.sh KOVAPPLY SOURCE_DIR
set -euo pipefail
kovapply="$1" source_dir="$2"
pictures="$source_dir/packaging/screenshots"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$pictures/make-pictures.sh" "$kovapply" "$work"
stale=()
for made in "$work"/*.png; do
  name="$(basename "$made")"
  cmp -s "$made" "$pictures/$name" || stale+=("$name")
done
for committed in "$pictures"/*.png; do
  [ -e "$work/$(basename "$committed")" ] || stale+=("$(basename "$committed") (no key script makes it)")
done
if [ ${#stale[@]} -ne 0 ]; then
  echo "packaging/screenshots: not what this build makes: ${stale[*]}"
  echo "Run make readme-pictures and commit the pictures (or take away a picture no key script makes)."
  exit 1
fi
echo "packaging/screenshots: $(ls "$work" | wc -l) pictures as this build makes them"
