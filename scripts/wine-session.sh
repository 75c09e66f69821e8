#!/usr/bin/env bash
# wine-session.sh BUILD_DIR COMMAND [ARGS...]
# Runs COMMAND (usually ctest) with one display and one warm wineserver for all
# the Windows programs it starts; stops exactly what it started afterwards.
set -u
export QX_BUILD_DIR="$(cd "$1" && pwd)"; shift
. "$(dirname "$0")/wine-env.sh"
qx_wine_prefix
qx_start_display || exit 1
wineserver -p 2>/dev/null   # persistent (it puts itself in the background) until wineserver -k below
# Start Wine's own background processes (services, the desktop) now, with no
# inherited output: started from inside a test they would keep the test
# runner's output pipe open after the test ends.
wine cmd /c exit </dev/null >/dev/null 2>&1
cleanup() {
  wineserver -k 2>/dev/null || true
  qx_stop_display
}
trap cleanup EXIT
"$@"
