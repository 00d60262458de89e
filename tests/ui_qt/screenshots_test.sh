#!/usr/bin/env bash
# Runs scripts/screenshots with the built tool and checks each picture: a PNG of the size
# its window has. Exits 77 (skipped) where no virtual display can be had.
set -euo pipefail
tool=$1
script=$2
if ! command -v xvfb-run >/dev/null; then
  echo "skipped: xvfb-run is not installed"
  exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
TESSAPORT_SCREENSHOTS_TOOL="$tool" "$script" "$out"

# width height of a PNG, from its IHDR chunk.
png_size() {
  local header
  header=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
  echo "$((16#${header:0:8})) $((16#${header:8:8}))"
}
is_png() { [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = "89504e470d0a1a0a" ]; }

status=0
check() {  # file, then the exact size or a minimum size ("min W H")
  local file="$out/$1"; shift
  if [ ! -s "$file" ] || ! is_png "$file"; then
    echo "FAIL $1: missing, empty or not a PNG"; status=1; return
  fi
  read -r w h < <(png_size "$file")
  if [ "$1" = min ]; then
    if [ "$w" -lt "$2" ] || [ "$h" -lt "$3" ]; then echo "FAIL $(basename "$file"): ${w}x${h}"; status=1; return; fi
  elif [ "$w" -ne "$1" ] || [ "$h" -ne "$2" ]; then
    echo "FAIL $(basename "$file"): ${w}x${h}, expected $1x$2"; status=1; return
  fi
  echo "ok $(basename "$file") ${w}x${h}"
}
check main-volume-list.png 960 600
check main-folder.png 960 600
check details-view.png 960 600
check volume-list-two-images.png 960 600
check preferences.png min 300 180
check about.png 501 358
check properties-mac.png min 300 250
check properties-pc.png min 300 150
check resource-inspector.png min 500 300
check format.png min 400 250
# The progress dialog of the tour's copy to the PC folder.
check progress.png min 300 100
exit $status
