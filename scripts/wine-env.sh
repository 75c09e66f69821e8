# Sourced by the Wine wrappers: a private prefix in the build tree, quiet Wine,
# and a 32-bit prefix made once (under a lock, as tests may start together).
# Needs QX_BUILD_DIR (the win32 build tree).
export WINEPREFIX="${WINEPREFIX_OVERRIDE:-$QX_BUILD_DIR/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# QX_DLLOVERRIDES adds a test's own overrides (CTest's environment lists cannot carry ';').
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}${QX_DLLOVERRIDES:+;$QX_DLLOVERRIDES}"
export WINEARCH=win32

# The faces the programs ask for, drawn by metric-compatible free fonts (Debian
# fonts-liberation): "Courier New" keeps its character widths, so the editor's
# layout and measured text match a Windows machine. Dialogs use "MS Sans Serif"
# and captions "Marlett", which Wine's own fonts (Debian fonts-wine) provide.
# Prefixes are set up again when this number changes.
QX_FONT_REPLACEMENTS_VERSION=1
qx_font_replacements_reg() {
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  printf '"Courier New"="Liberation Mono"\r\n'
  printf '"Arial"="Liberation Sans"\r\n'
  printf '"Times New Roman"="Liberation Serif"\r\n'
}

qx_wine_prefix() {
  local fonts_mark="$WINEPREFIX/.qx-fonts-$QX_FONT_REPLACEMENTS_VERSION"
  if [ -f "$WINEPREFIX/.qx-ready" ] && [ -f "$fonts_mark" ]; then return 0; fi
  mkdir -p "$QX_BUILD_DIR" "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.qx-ready" ]; then
      echo "wine: making a private prefix in $WINEPREFIX" >&2
      wineboot -i >/dev/null 2>&1 || true
      # One virtual desktop for every program: windows need no window manager
      # (without one, Wine waits seconds for each window to be unmapped).
      wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 || true
      wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1000 /f >/dev/null 2>&1 || true
      wineserver -w
      touch "$WINEPREFIX/.qx-ready"
    fi
    if [ ! -f "$fonts_mark" ]; then
      # Also for prefixes made before the fonts were set up. Wine draws caption
      # buttons with Marlett and dialogs with its own MS Sans Serif and Tahoma;
      # the Debian build finds them only in the prefix's Fonts folder.
      local wine_fonts f
      wine_fonts="$(dpkg-query -L fonts-wine 2>/dev/null | grep -m1 '/wine/fonts$')"
      if [ -n "$wine_fonts" ] && [ -d "$wine_fonts" ]; then
        mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
        for f in "$wine_fonts"/*; do ln -sf "$f" "$WINEPREFIX/drive_c/windows/Fonts/"; done
      fi
      local reg="$WINEPREFIX/qx-fonts.reg"
      qx_font_replacements_reg >"$reg"
      wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1 || true
      wineserver -w
      rm -f "$reg"
      touch "$fonts_mark"
    fi
  ) 9>"$WINEPREFIX.lock"
}

# Starts Xvfb on a free display when there is none; sets QX_XVFB_PID.
qx_start_display() {
  QX_XVFB_PID=""
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      QX_XVFB_PID=$!
      local i
      for i in $(seq 1 50); do
        if [ -e "/tmp/.X11-unix/X$n" ]; then break; fi
        sleep 0.1
      done
      export DISPLAY=":$n"
      return 0
    fi
  done
  echo "wine: no free X display number" >&2
  return 1
}

qx_stop_display() {
  if [ -n "${QX_XVFB_PID:-}" ]; then
    kill "$QX_XVFB_PID" 2>/dev/null || true
    wait "$QX_XVFB_PID" 2>/dev/null || true
    QX_XVFB_PID=""
  fi
}
