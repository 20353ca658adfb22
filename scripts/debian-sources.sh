#!/usr/bin/env bash
# Fetches the Debian source packages of installed packages, at the installed versions, into
# DIR/src/SOURCE (unpacked, Debian's patches applied): the page's AdPlug and libbinio, the
# Windows build's SDL2 too, the versions the native build links. Nothing of them enters the
# repository. The deb-src line lives in DIR's own apt configuration, made from this
# machine's Debian archive entry: /etc/apt is left alone, and apt checks the signed index
# and every file's checksum as for any package.
# Usage: scripts/debian-sources.sh DIR PACKAGE...   (does nothing when DIR already has them)
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
shift

sources=()  # SOURCE=VERSION, one an installed package
for package in "$@"; do
  found=$(dpkg-query -W -f='${source:Package}=${source:Version}' "$package" 2>/dev/null || true)
  if [ -z "$found" ] || [ "${found#*=}" = "" ]; then
    echo "debian-sources: $package must be installed (scripts/install-deps.sh)" >&2
    exit 1
  fi
  sources+=("$found")
done
stamp="$dir/sources.stamp"
want="${sources[*]}"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then exit 0; fi

# The Debian archive this machine installs from, as a deb-src entry.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
uri=""
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  found=$(awk -v suite="$codename" '
    /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) has = 1 }
    /^Signed-By:/ { key = $2 }
    /^$/ { if (has && uri != "") { print uri, key; exit } uri = ""; has = 0; key = "" }
    END { if (has && uri != "") print uri, key }' "$file")
  if [ -n "$found" ]; then
    read -r uri found_key <<< "$found"
    [ -n "${found_key:-}" ] && keyring=$found_key
    break
  fi
done
if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
  uri=$(awk -v suite="$codename" '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i == suite) { print $(i - 1); exit } }' \
    /etc/apt/sources.list)
fi
uri=${uri:-http://deb.debian.org/debian}

apt_dir="$dir/apt"
rm -rf "$apt_dir" "$dir/src"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$dir/src"
echo "deb-src [signed-by=$keyring] $uri $codename main" > "$apt_dir/sources.list"
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1
  -o APT::Sandbox::User=root
)
[ "$(id -u)" -ne 0 ] && apt_options=("${apt_options[@]:0:${#apt_options[@]}-2}")
echo "Fetching the sources of ${sources[*]}"
apt-get "${apt_options[@]}" -qq update
(cd "$dir/src" && apt-get "${apt_options[@]}" -qq source "${sources[@]}" > /dev/null)
# Fixed names for the builds: src/adplug, src/libbinio, ...
for source in "${sources[@]}"; do
  (cd "$dir/src" && mv "${source%%=*}"-*/ "${source%%=*}")
done
rm -rf "$apt_dir"
echo "$want" > "$stamp"
