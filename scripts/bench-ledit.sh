#!/usr/bin/env bash
# Builds the ledit benchmark in build/ledit-bench, generates the corpus there,
# runs it and prints the two ratios that matter: store load against a plain
# vector of strings (goal <= 1.5), and the keystroke cost at the end of a
# 64 000-line text against a 1 000-line text (goal <= 1.2).
# Extra arguments go to the benchmark (e.g. --benchmark_filter=Load).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/ledit-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQX_SANITIZE=OFF -DQX_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target ledit_bench
corpus="$build/corpus.bas"
[ -f "$corpus" ] || python3 "$root/../shared/bench/gen_corpus.py" "$corpus"
QX_LEDIT_CORPUS="$corpus" "$build/bin/ledit_bench" --benchmark_out="$build/ledit_bench.json" \
  --benchmark_out_format=json "$@"
python3 - "$build/ledit_bench.json" <<'PY'
import json, sys
# Medians of the repeated runs; CPU time, which other work on the machine disturbs least.
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name", "median") == "median":
        runs[b["run_name"].split("/repeats")[0].split("/iterations")[0]] = b
def ns(b):
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b["cpu_time"] * scale
load = runs.get("BM_BulkLoad/manual_time") or runs.get("BM_BulkLoad")
if load:
    print("bulk load: store %.2f ms, vector %.2f ms, ratio %.2f (goal <= 1.5)"
          % (load["store_ms"], load["vector_ms"], load["ratio"]))
small, large = runs.get("BM_TypingAtEnd/1000"), runs.get("BM_TypingAtEnd/64000")
if small and large:
    a, b = ns(small) / 11, ns(large) / 11
    print("typing: %.1f ns/key at 1 000 lines, %.1f ns/key at 64 000 lines, ratio %.2f (goal <= 1.2)"
          % (a, b, b / a))
scan = runs.get("BM_FullScan")
if scan:
    print("full scan: %.2f ns per line over %d lines" % (ns(scan) / scan["lines"], scan["lines"]))
PY
