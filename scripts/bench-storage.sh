#!/usr/bin/env bash
# bench-storage.sh [BUILD_DIR] [REPEATS]
# Builds storage_bench in a win32 tree, generates the 65 535-line corpus and
# times saving and opening a script file against CopyFile under Wine.
set -eu
cd "$(dirname "$0")/.."
build="${1:-build/stor-win32}"
repeats="${2:-7}"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target storage_bench >/dev/null
work="$(cd "$build" && pwd)/bench-storage"
mkdir -p "$work"
python3 ../shared/bench/gen_corpus.py "$work/corpus.bas"
QX_BUILD_DIR="$(cd "$build" && pwd)" scripts/wine-run.sh "$build/bin/storage_bench.exe" \
  "$work/corpus.bas" "$work/files" "$repeats"
