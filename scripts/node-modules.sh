#!/usr/bin/env bash
# Installs the npm packages of a folder's committed package-lock.json into DIR with npm ci,
# cached: again only when the lock file changed.
# Usage: scripts/node-modules.sh FOLDER DIR
set -euo pipefail
from=$1
dir=$2
mkdir -p "$dir"
if [ -d "$dir/node_modules" ] && cmp -s "$from/package-lock.json" "$dir/package-lock.json"; then exit 0; fi
cp "$from/package.json" "$from/package-lock.json" "$dir/"
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
