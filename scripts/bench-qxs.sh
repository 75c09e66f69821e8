#!/usr/bin/env bash
# bench-qxs.sh [BUILD_DIR] [REPEATS]
# Builds the native qxs (Release), packs the 65 535-line corpus into a script
# file and times `qxs textconv` on it against `cat` of the plain text, each a
# whole process run (start included). Prints the medians and their ratio.
# QX_CORPUS_GEN names the corpus generator when it is not beside the checkout.
set -eu
cd "$(dirname "$0")/.."
build="${1:-build/bench-qxs}"
repeats="${2:-21}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQX_SANITIZE=OFF -DQX_EXCLUDE= >/dev/null
cmake --build "$build" -j2 --target qxs >/dev/null
work="$(cd "$build" && pwd)/bench-qxs"
mkdir -p "$work"
python3 "${QX_CORPUS_GEN:-../shared/bench/gen_corpus.py}" "$work/corpus.bas"
"$build/bin/qxs" pack "$work/corpus.bas" "$work/corpus.qxs" --author Bench
python3 - "$build/bin/qxs" "$work" "$repeats" <<'PY'
import os, statistics, subprocess, sys, time
qxs, work, repeats = sys.argv[1], sys.argv[2], int(sys.argv[3])
plain, script = os.path.join(work, "corpus.bas"), os.path.join(work, "corpus.qxs")

def run(argv):
    """(wall seconds, CPU seconds) of one whole run of argv."""
    t = time.perf_counter()
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t
    p.returncode = os.waitstatus_to_exitcode(status)
    assert p.returncode == 0, argv
    return wall, usage.ru_utime + usage.ru_stime

# Warm the page cache and check that the text comes back.
out = subprocess.run([qxs, "textconv", script], stdout=subprocess.PIPE, check=True).stdout
assert out.startswith(open(plain, "rb").read()), "textconv does not start with the text"
cat, conv = [], []
for _ in range(repeats):  # interleaved, so both see the same machine load
    cat.append(run(["cat", plain]))
    conv.append(run([qxs, "textconv", script]))
for k, what in ((0, "wall"), (1, "CPU")):
    mc = statistics.median(x[k] for x in cat)
    mv = statistics.median(x[k] for x in conv)
    print("%s time: cat %s median %.2f ms, qxs textconv %s median %.2f ms, ratio %.2f (limit 3)"
          % (what, os.path.basename(plain), mc * 1e3, os.path.basename(script), mv * 1e3,
             mv / mc))
PY
