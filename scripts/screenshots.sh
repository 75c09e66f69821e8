#!/usr/bin/env bash
# scripts/screenshots.sh — regenerates the README's pictures from the real
# programs under Wine, on a display of their own (Xvfb), driven by key presses
# (xdotool) and the clipboard (xclip):
#   docs/screen-editor.png         the editor paused at a breakpoint in
#                                  samples/variables.qxs, variables window open,
#                                  the demo host with the script's output beside it
#   docs/screen-replace.png        the Replace dialog over the editor
#   docs/screen-dialog-editor.png  the dialog editor with a pasted dialog of
#                                  seventeen controls and a control's property dialog
# The programs run in a prefix of their own (build/shots) on copies of the samples.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="$root/build/win32"
work="$root/build/shots"
docs="$root/docs"

bash scripts/bootstrap.sh
cmake -S . -B "$build" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
      -DCMAKE_BUILD_TYPE=Release -DQX_EXCLUDE= >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target qxhost qxe220ex QX220EX QXD220EX >/dev/null

export QX_BUILD_DIR="$build"
# A prefix of its own: the clean-up below ends every Wine process of this prefix only.
export WINEPREFIX_OVERRIDE="$work/wineprefix"
mkdir -p "$work"
. scripts/wine-env.sh
qx_wine_prefix
# A desktop the size of the pictures.
desk_w=1120
desk_h=720
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${desk_w}x$desk_h" /f >/dev/null 2>&1
wineserver -w
unset DISPLAY
qx_start_display
wineserver -p 2>/dev/null
wine cmd /c exit </dev/null >/dev/null 2>&1
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  qx_stop_display
}
trap cleanup EXIT

windir="$WINEPREFIX/drive_c/windows"
# Fresh settings for every run, with the placements scripts/run.sh gives a
# newcomer on this desktop: the editor on the left; the demo host (which places
# itself at the top of the right edge) and the variables window on the right.
rm -f "$windir/qx.ini" "$windir/QXD220EX.INI"
printf '[QX Misc Options]\r\nSizePos=1,0,0,776,720\r\nWatchWindowSizePos=1,784,360,336,360\r\n' \
  >"$windir/qx.ini"
printf '[Misc Options]\r\nSizePos=1,0,0,880,420\r\n' >"$windir/QXD220EX.INI"
rm -rf "$work/samples"
mkdir -p "$work/samples"
cp samples/*.qxs "$work/samples/"
# The copies are drive S: for the programs, so that the pictures show a short
# path (the host prints the editor's command line).
ln -sfn "$work/samples" "$WINEPREFIX/dosdevices/s:"

fail() {
  echo "screenshots: $*" >&2
  import -window root "$work/failed.png" 2>/dev/null && echo "screenshots: the screen is in $work/failed.png" >&2
  exit 1
}

# The X window of the top-level window whose title is exactly $1 (a pattern);
# waits up to $2 seconds (30 by default).
window_named() {
  local id="" i
  for i in $(seq 1 $((${2:-30} * 5))); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)"
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.2
  done
  return 1
}

# X, Y, WIDTH and HEIGHT of a window on the screen (xwininfo's absolute
# position: Wine's windows are children of its desktop window).
geometry() {
  eval "$(xwininfo -id "$1" | awk -F: '
    /Absolute upper-left X/ { printf "X=%d\n", $2 }
    /Absolute upper-left Y/ { printf "Y=%d\n", $2 }
    /^ *Width/ { printf "WIDTH=%d\n", $2 }
    /^ *Height/ { printf "HEIGHT=%d\n", $2 }')"
}

# Keys for the program under the mouse: the pointer rests on the given window.
keys() {
  xdotool key --delay 60 "$@"
  sleep 0.4
}
point_at() {
  geometry "$1"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + 8))
  sleep 0.2
}

# Photographs the smallest rectangle that holds the given windows.
shoot() {
  local out="$1" id x0=100000 y0=100000 x1=0 y1=0
  shift
  sleep 1
  for id in "$@"; do
    geometry "$id"
    [ "$X" -lt "$x0" ] && x0=$X
    [ "$Y" -lt "$y0" ] && y0=$Y
    [ $((X + WIDTH)) -gt "$x1" ] && x1=$((X + WIDTH))
    [ $((Y + HEIGHT)) -gt "$y1" ] && y1=$((Y + HEIGHT))
  done
  # Within the desktop: a window's geometry may reach past it.
  [ "$x0" -lt 0 ] && x0=0
  [ "$y0" -lt 0 ] && y0=0
  [ "$x1" -gt "$desk_w" ] && x1=$desk_w
  [ "$y1" -gt "$desk_h" ] && y1=$desk_h
  import -window root -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage "$work/shot.png"
  mkdir -p "$docs"
  convert "$work/shot.png" -strip -define png:exclude-chunks=date,time "$out"
  echo "wrote ${out#$root/} ($(identify -format '%wx%h' "$out"))"
}

# ---- the editor, paused at a breakpoint -------------------------------------------
line="$(grep -n 'set a breakpoint here' "$work/samples/variables.qxs" | cut -d: -f1)"
(cd "$build/bin" && exec wine qxhost.exe 'S:\variables.qxs') >/dev/null 2>&1 &
pids+=($!)
editor="$(window_named 'Velmor Basic Editor - variables.qxs')" || fail "the editor did not open"
host="$(window_named 'Velmor Script Host')" || fail "no host window"
point_at "$editor"
keys ctrl+Home
xdotool key --delay 20 --repeat $((line - 1)) Down
keys F9
keys F5
# Starting saves the script first: the text-only copy is converted (the question's OK).
window_named 'Velmor Basic Editor' >/dev/null || fail "no question about converting the script"
keys Return
# The first save asks for the script's summary information.
window_named 'Summary Info' >/dev/null || fail "no Summary Info dialog"
keys Return
sleep 2
# Continue once: the first call prints its line, the second pauses again.
keys F5
sleep 2
keys alt+d v
variables="$(window_named 'Variables.*')" || fail "no variables window"
shoot "$docs/screen-editor.png" "$editor" "$variables" "$host"

# ---- the Replace dialog --------------------------------------------------------
point_at "$editor"
keys F4
sleep 1
keys ctrl+Home
keys alt+e r
replace="$(window_named 'Replace')" || fail "no Replace dialog"
xdotool type --delay 40 "count"
keys Tab
xdotool type --delay 40 "total"
shoot "$docs/screen-replace.png" "$editor" "$replace"
keys Escape

# ---- the dialog editor ---------------------------------------------------------
dialog_text=$'\tBegin Dialog UserDialog 280, 146\r
\t\tCaption "Export Report"\r
\t\tText 8, 8, 48, 10, "File name:", .label1\r
\t\tTextBox 58, 6, 158, 12, .fileName\r
\t\tOKButton 226, 6, 46, 14, .okButton\r
\t\tCancelButton 226, 24, 46, 14, .cancelButton\r
\t\tButton 226, 42, 46, 14, "&Help", .help\r
\t\tGroupBox 8, 26, 110, 52, "Format", .formatGroup\r
\t\tOptionGroup .format\r
\t\t\tOptionButton 16, 38, 94, 11, "Plain text", .plain\r
\t\t\tOptionButton 16, 50, 94, 11, "Comma separated", .csv\r
\t\t\tOptionButton 16, 62, 94, 11, "Fixed columns", .fixed\r
\t\tCheckBox 126, 28, 90, 11, "Include headers", .headers\r
\t\tCheckBox 126, 42, 90, 11, "Open when done", .openAfter\r
\t\tText 126, 58, 90, 10, "Encoding:", .label2\r
\t\tDropListBox 126, 68, 90, 60, "ANSI\\tUTF-8\\tOEM", .encoding\r
\t\tText 8, 84, 60, 10, "Columns:", .label3\r
\t\tListBox 8, 94, 110, 44, "Name\\tSize\\tDate\\tOwner", .columns\r
\t\tText 126, 88, 90, 10, "Separator:", .label4\r
\t\tDropComboBox 126, 98, 90, 50, ",\\t;\\tTab", .separator\r
\tEnd Dialog\r
'
(cd "$build/bin" && exec wine QXD220EX.EXE) >/dev/null 2>&1 &
pids+=($!)
dlgedit="$(window_named 'Velmor Dialog Editor.*')" || fail "the dialog editor did not open"
printf '%s' "$dialog_text" | xclip -selection clipboard -loops 1 &
sleep 0.5
point_at "$dlgedit"
keys ctrl+v
sleep 1
# The list box (the sixteenth control in the list) and its property dialog.
xdotool key --delay 60 --repeat 16 Tab
keys Return
props="$(window_named '.* Configuration')" || fail "no property dialog"
# The property dialog opens over the designed dialog: drag it by its caption
# to the right of it (once it has found its place).
sleep 1
geometry "$props"
xdotool mousemove $((X + 120)) $((Y + 10)) mousedown 1
sleep 0.3
xdotool mousemove $((X + 200)) $((Y + 40))
sleep 0.3
xdotool mousemove 590 140 mouseup 1
sleep 1
shoot "$docs/screen-dialog-editor.png" "$dlgedit" "$props"
