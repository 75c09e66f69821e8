#!/usr/bin/env bash
# scripts/run.sh [--dialog] [SCRIPT]
#
# Builds the Windows programs and starts the editor under Wine: the demo host
# loads the stand-in engine and the editor. Without SCRIPT the editor opens a
# copy of the sample hello.qxs kept in build/run/samples, so that running and
# saving never touch the files of the source tree. With --dialog it starts the
# dialog editor instead.
#
# The editor takes the left part of the screen; the demo host's window, which
# shows what a script prints, and the variables window stand on its right.
# Without a display it starts Xvfb with a Wine virtual desktop and writes a
# screenshot every few seconds to build/run/screen.png.
set -u
cd "$(dirname "$0")/.."

dialog=0
while [ $# -gt 0 ]; do
  case "$1" in
    --dialog) dialog=1; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    --) shift; break ;;
    -*) echo "run.sh: unknown option $1 (usage: scripts/run.sh [--dialog] [SCRIPT])" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $dialog -eq 1 ] && [ $# -gt 0 ]; then
  echo "run.sh: the dialog editor takes no script (usage: scripts/run.sh [--dialog] [SCRIPT])" >&2
  exit 2
fi

bash scripts/bootstrap.sh || exit 1
cmake -S . -B build/win32 --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
      -DCMAKE_BUILD_TYPE=Release -DQX_EXCLUDE= >/dev/null || exit 1
mkdir -p build/run
targets=(--target qxhost qxe220ex QX220EX QXD220EX)
cmake --build build/win32 -j "${JOBS:-2}" "${targets[@]}" >build/run/build.log 2>&1 ||
  { grep -E "error" build/run/build.log | head -30; echo "build failed (build/run/build.log)"; exit 1; }

export QX_BUILD_DIR="$PWD/build/win32"
# The programs' own prefix, apart from the tests' (their settings files stay theirs).
export WINEPREFIX_OVERRIDE="$PWD/build/run/wineprefix"
. scripts/wine-env.sh
qx_wine_prefix

# The desktop the windows share: Xvfb's virtual desktop when there is no
# display, otherwise the prefix's own virtual desktop (scripts/wine-env.sh).
had_display="${DISPLAY:-}"
if [ -z "$had_display" ]; then desk_w=1024; desk_h=768; else desk_w=1280; desk_h=1000; fi

# The first placements, when there are none yet: the editor on the left of the
# desktop; the demo host places itself at the top of the right edge (30 % of
# the width, at least 320 pixels, half the height) and the variables window goes
# below it, so that what a script prints and its variables stay in sight. Later
# placements are the user's.
seed_placements() {
  local host_w=$((desk_w * 30 / 100)) half=$((desk_h / 2))
  [ $host_w -lt 320 ] && host_w=320
  python3 - "$WINEPREFIX/drive_c/windows/qx.ini" \
    "SizePos=1,0,0,$((desk_w - host_w - 8)),$desk_h" \
    "WatchWindowSizePos=1,$((desk_w - host_w)),$half,$host_w,$((desk_h - half))" <<'EOF'
import os, sys
path, pairs = sys.argv[1], [a.split("=", 1) for a in sys.argv[2:]]
section = "[QX Misc Options]"
lines = []
if os.path.exists(path):
    with open(path, "r", encoding="latin-1", newline="") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
present, current = set(), None
for line in lines:
    text = line.strip()
    if text.startswith("["):
        current = text.lower()
    elif current == section.lower() and "=" in text:
        present.add(text.split("=", 1)[0].strip().lower())
new = [k + "=" + v for k, v in pairs if k.lower() not in present]
if new:
    for i, line in enumerate(lines):
        if line.strip().lower() == section.lower():
            lines[i + 1:i + 1] = new
            break
    else:
        if lines and lines[-1] == "":
            lines.pop()
        lines += [section] + new + [""]
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write("\r\n".join(lines))
EOF
}

args=()
if [ $dialog -eq 1 ]; then
  program=QXD220EX.EXE
else
  program=qxhost.exe
  if [ $# -gt 0 ]; then
    script="$1"
    if [ ! -f "$script" ]; then echo "run.sh: no script $script" >&2; exit 2; fi
  else
    # Copies of the samples, made once: saving converts a text script to the
    # binary script format, which must not happen to the tracked files.
    mkdir -p build/run/samples
    for f in samples/*.qxs; do
      [ -e "build/run/samples/$(basename "$f")" ] || cp "$f" build/run/samples/
    done
    script=build/run/samples/hello.qxs
    echo "The editor opens $script, a copy of samples/hello.qxs (delete the copy for a fresh one)."
  fi
  script="$(cd "$(dirname "$script")" && pwd)/$(basename "$script")"
  args=("$script")
  seed_placements
fi

qx_start_display || exit 1
cd build/win32/bin
if [ -z "$had_display" ]; then
  echo "No display: Xvfb runs on $DISPLAY with a Wine virtual desktop."
  echo "A screenshot is written to build/run/screen.png every 5 seconds"
  echo "(or attach a VNC server: x11vnc -display $DISPLAY)."
  wine explorer /desktop=qx,${desk_w}x${desk_h} "$program" "${args[@]}" &
  prog=$!
  while kill -0 $prog 2>/dev/null; do
    sleep 5
    import -window root -crop "${desk_w}x${desk_h}+0+0" +repage ../../run/screen.png 2>/dev/null || true
  done
else
  wine "$program" "${args[@]}"
fi
wineserver -k 2>/dev/null || true
qx_stop_display
