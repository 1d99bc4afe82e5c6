#!/usr/bin/env bash
# Fetches EasyList and EasyPrivacy for the benchmark from Debian's package
# of a browser extension that ships them, taking only the two list texts.
# Usage: bench/fetch_lists.sh [FOLDER]   (default /tmp/pellix-adblock-lists)
set -euo pipefail
out=${1:-/tmp/pellix-adblock-lists}
if [ -s "$out/easylist.txt" ] && [ -s "$out/easyprivacy.txt" ]; then
  echo "lists already in $out"
  exit 0
fi
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download webext-ublock-origin-firefox >/dev/null)
mkdir -p "$work/x" "$out"
dpkg-deb --fsys-tarfile "$work"/*.deb |
  tar -x -C "$work/x" --wildcards '*/assets/thirdparties/easylist/easylist.txt' \
                                  '*/assets/thirdparties/easylist/easyprivacy.txt'
find "$work/x" -name 'easylist.txt' -exec cp {} "$out/" \;
find "$work/x" -name 'easyprivacy.txt' -exec cp {} "$out/" \;
echo "lists in $out"
