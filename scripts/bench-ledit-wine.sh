#!/usr/bin/env bash
# Builds the display benchmark in build/lbench-win32, generates the 65 535-line
# corpus there, and runs the benchmark under Wine: paging from top to bottom
# and typing at the end, in the "ledit" control and in the system's EDIT
# control, medians of several runs and the ratios ledit / EDIT.
# Usage: scripts/bench-ledit-wine.sh [REPEATS]   (default 3)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QX_LBENCH_BUILD:-$root/build/lbench-win32}"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target ledit_display_bench
corpus="$build/corpus.bas"
[ -f "$corpus" ] || python3 "$root/../shared/bench/gen_corpus.py" "$corpus"
# Wine sees the Linux file system as drive Z:.
QX_BUILD_DIR="$build" QX_TEST_TIMEOUT="${QX_TEST_TIMEOUT:-1800}" \
  "$root/scripts/wine-run.sh" "$build/bin/ledit_display_bench.exe" "Z:$corpus" "${1:-3}"
