#!/usr/bin/env bash
# Builds the Windows programs and starts the editor under Wine: the demo host
# loads the stand-in engine and the editor, with a sample script when one
# exists. Without a display it starts Xvfb with a Wine virtual desktop and
# writes a screenshot every few seconds to build/run/screen.png.
set -u
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh || exit 1
cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
      -DCMAKE_BUILD_TYPE=Release -DQX_EXCLUDE= >/dev/null || exit 1
cmake --build build/win32 -j "${JOBS:-2}" >build/win32-build.log 2>&1 ||
  { grep -E "error" build/win32-build.log | head -30; echo "build failed (build/win32-build.log)"; exit 1; }

export QX_BUILD_DIR="$PWD/build/win32"
# The editor's own prefix, apart from the tests' (their settings files stay theirs).
export WINEPREFIX_OVERRIDE="$PWD/build/run/wineprefix"
mkdir -p build/run
. scripts/wine-env.sh
qx_wine_prefix
had_display="${DISPLAY:-}"
qx_start_display || exit 1
mkdir -p build/run

script=""
for candidate in "${1:-}" samples/hello.qxs; do
  if [ -n "$candidate" ] && [ -f "$candidate" ]; then script="$(cd "$(dirname "$candidate")" && pwd)/$(basename "$candidate")"; break; fi
done

args=()
if [ -n "$script" ]; then args=("$script"); fi
cd build/win32/bin
if [ -z "$had_display" ]; then
  echo "No display: Xvfb runs on $DISPLAY with a Wine virtual desktop."
  echo "A screenshot is written to build/run/screen.png every 5 seconds"
  echo "(or attach a VNC server: x11vnc -display $DISPLAY)."
  wine explorer /desktop=qx,1024x768 qxhost.exe "${args[@]}" &
  prog=$!
  while kill -0 $prog 2>/dev/null; do
    sleep 5
    import -window root ../../run/screen.png 2>/dev/null || true
  done
else
  wine qxhost.exe "${args[@]}"
fi
wineserver -k 2>/dev/null || true
qx_stop_display
