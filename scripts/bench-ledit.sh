#!/usr/bin/env bash
# Builds the ledit benchmark in build/ledit-bench, generates the corpus there
# and runs it. Extra arguments go to the benchmark (e.g. --benchmark_filter=Load).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/ledit-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQX_SANITIZE=OFF -DQX_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target ledit_bench
corpus="$build/corpus.bas"
[ -f "$corpus" ] || python3 "$root/../shared/bench/gen_corpus.py" "$corpus"
QX_LEDIT_CORPUS="$corpus" "$build/bin/ledit_bench" "$@"
