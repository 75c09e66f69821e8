#!/usr/bin/env bash
# Builds and runs the two find benchmarks over the 65 535-line corpus
# (generated into each build tree) and prints their figures:
#   - native (build/srch-bench, Release): the core's find (pattern from the
#     find text, every line scanned from the top with wrap) against
#     std::string::find over the same lines, case-sensitive and over a lowered
#     copy; medians of the repetitions with the range of the ratios;
#   - Windows under Wine (build/srch-bench-win32): LEM_FIND again in a "ledit"
#     window, a find-next cycle over every match and a not-found scan, against
#     std::string::find in the same process, with where the time goes.
# Usage: scripts/bench-search.sh [WINE_REPEATS]   (default 5)
# QX_SEARCH_BENCH_ONLY=native or =wine runs one of the two.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
only="${QX_SEARCH_BENCH_ONLY:-}"
gen="${QX_CORPUS_GEN:-$root/../shared/bench/gen_corpus.py}"

if [ "$only" != wine ]; then
  build="$root/build/srch-bench"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQX_SANITIZE=OFF -DQX_BENCH=ON \
    -DQX_EXCLUDE= >/dev/null
  cmake --build "$build" -j2 --target search_bench
  corpus="$build/corpus.bas"
  [ -f "$corpus" ] || python3 "$gen" "$corpus"
  QX_SEARCH_CORPUS="$corpus" "$build/bin/search_bench" --benchmark_out="$build/search_bench.json" \
    --benchmark_out_format=json
  python3 - "$build/search_bench.json" <<'PY'
import json, statistics, sys
# Each repetition's own figures (not the aggregates): medians and ranges.
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration" and "error_occurred" not in b:
        runs.setdefault(b["run_name"].split("/")[0], []).append(b)
names = {"BM_FindPlain": "plain, case-insensitive",
         "BM_FindMatchCase": "plain, match case",
         "BM_FindClassRepeat": "h[a-z]*Palette (pattern)",
         "BM_FindWholeWord": "whole word",
         "BM_NotFoundPlain": "not found, plain",
         "BM_NotFoundWholeWord": "not found, whole word",
         "BM_NotFoundClass": "not found, h[a-z]*PaletteX"}
print("\nnative find over %d lines, medians of %d repetitions (min..max of the ratio)"
      % (runs[next(iter(runs))][0]["lines"], len(runs[next(iter(runs))])) if runs else "no runs")
print("%-26s %5s %10s %10s %10s %18s %18s" % ("", "hits", "scan ms", "find ms", "lower ms",
                                               "scan/find", "scan/lower"))
for key, label in names.items():
    r = runs.get(key)
    if not r:
        continue
    med = lambda k: statistics.median(x[k] for x in r)
    rng = lambda k: "%.1f..%.1f" % (min(x[k] for x in r), max(x[k] for x in r))
    print("%-26s %5d %10.2f %10.2f %10.2f %6.1f (%9s) %6.1f (%9s)"
          % (label, med("hits"), med("scan_ms"), med("find_ms"), med("lower_find_ms"),
             med("ratio_find"), rng("ratio_find"), med("ratio_lower_find"),
             rng("ratio_lower_find")))
PY
fi

if [ "$only" != native ]; then
  build="$root/build/srch-bench-win32"
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DQX_BENCH=ON -DQX_EXCLUDE= >/dev/null
  cmake --build "$build" -j2 --target search_find_bench
  corpus="$build/corpus.bas"
  [ -f "$corpus" ] || python3 "$gen" "$corpus"
  echo
  # Wine sees the Linux file system as drive Z:.
  QX_TEST_TIMEOUT="${QX_TEST_TIMEOUT:-1800}" "$root/scripts/wine-session.sh" "$build" \
    "$root/scripts/wine-run.sh" "$build/bin/search_find_bench.exe" "Z:$corpus" "${1:-5}"
fi
