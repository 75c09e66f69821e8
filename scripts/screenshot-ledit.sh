#!/usr/bin/env bash
# Builds the line-marks demo in build/lbench-win32, runs it under Wine on a
# display of its own (Xvfb), photographs its window with ImageMagick's
# `import` (found with xdotool) and writes docs/ledit-marks.png.
# Needs: the mingw-w64 toolchain, wine, Xvfb, xdotool, ImageMagick.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QX_LBENCH_BUILD:-$root/build/lbench-win32}"
out="$root/docs/ledit-marks.png"
title="ledit line marks"

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target ledit_marks_demo

export QX_BUILD_DIR="$build"
# A Wine prefix of its own: the clean-up below stops every Wine process of the
# prefix, which must not touch a benchmark or test running beside it.
export WINEPREFIX_OVERRIDE="$build/wineprefix-screenshot"
. "$root/scripts/wine-env.sh"
qx_wine_prefix
# Always a display of our own, so nothing else is in the picture.
unset DISPLAY
qx_start_display
log="$(mktemp)"
demo=""
cleanup() {
  if [ -n "$demo" ]; then kill "$demo" 2>/dev/null || true; wait "$demo" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  qx_stop_display
  rm -f "$log"
}
trap cleanup EXIT

# The demo closes itself after 60 s at the latest.
wine "$build/bin/ledit_marks_demo.exe" 60 >"$log" 2>&1 &
demo=$!
for _ in $(seq 1 300); do
  if grep -q '^ready' "$log"; then break; fi
  if ! kill -0 "$demo" 2>/dev/null; then break; fi
  sleep 0.2
done
if ! grep -q '^ready' "$log"; then
  echo "screenshot-ledit: the demo did not start" >&2
  cat "$log" >&2
  exit 1
fi
# Let Wine hand the last painting to the X server.
sleep 1
id="$(xdotool search --name "^$title\$" | head -n 1)"
if [ -z "$id" ]; then
  echo "screenshot-ledit: no window named \"$title\"" >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"
import -window "$id" "png:$out.tmp"
# A small, reproducible file: no time stamps in the PNG.
convert "$out.tmp" -strip -define png:exclude-chunks=date,time "$out"
rm -f "$out.tmp"
echo "wrote $out ($(identify -format '%wx%h' "$out"))"
