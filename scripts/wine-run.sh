#!/usr/bin/env bash
# CTest's emulator for the win32 tier: wine-run.sh PROGRAM.exe [ARGS...]
# Runs one Windows program under Wine in the build tree's private prefix, with
# WINEDEBUG=-all, a display (its own Xvfb when none is set) and a time limit
# (QX_TEST_TIMEOUT seconds, default 300). Exits with the program's status.
set -u
prog="$1"; shift
if [ -z "${QX_BUILD_DIR:-}" ]; then
  # The program lives in <build>/bin.
  QX_BUILD_DIR="$(cd "$(dirname "$prog")/.." && pwd)"
fi
. "$(dirname "$0")/wine-env.sh"
qx_wine_prefix
qx_start_display || exit 1
trap qx_stop_display EXIT
timeout --kill-after=10 "${QX_TEST_TIMEOUT:-300}" wine "$prog" "$@"
status=$?
if [ $status -eq 124 ] || [ $status -eq 137 ]; then
  echo "wine-run: $(basename "$prog") timed out after ${QX_TEST_TIMEOUT:-300} s" >&2
fi
exit $status
