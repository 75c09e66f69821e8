#!/usr/bin/env python3
"""Times the script interpreter (through qxrun) against Python 3 on the same programs.

usage: scripts/bench-interp.py QXRUN [REPEATS]

Each program of tools/qxrun/bench runs as NAME.bas under qxrun and as NAME.py under the
Python 3 running this script, at its full size and at a quarter of it, in this run. The
best processor time (user + system, of the child process) of REPEATS runs (default 3)
counts, start-up included: on a shared machine it varies far less than the wall time. The two outputs must
agree (compared word by word). Printed per program: the times, the ratio qxrun / Python
(below 1: qxrun is faster), and for each the time at full size over the time at a quarter
(about 4 for a program that is linear in its size).
"""
import os
import resource
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BENCH = os.path.join(HERE, '..', 'tools', 'qxrun', 'bench')

# name, full size, quarter size, work ratio between the two (what a linear program's times show)
PROGRAMS = [
    ('sieve', 32000, 8000, 32000 / 8000),
    ('fib', 27, 24, 317811 / 75025),  # calls grow like fib(n)
    ('strbuild', 1000000, 250000, 4.0),
    ('sort', 30000, 7500, 4.0 * 1.16),  # n log n
    ('strfunc', 200000, 50000, 4.0),
]


def best_time(cmd, repeats):
    best, out = None, None
    for _ in range(repeats):
        r0 = resource.getrusage(resource.RUSAGE_CHILDREN)
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        r1 = resource.getrusage(resource.RUSAGE_CHILDREN)
        t = (r1.ru_utime - r0.ru_utime) + (r1.ru_stime - r0.ru_stime)
        if p.returncode != 0:
            sys.exit('failed: %s\n%s' % (' '.join(cmd), p.stderr.decode(errors='replace')))
        out = p.stdout.decode(errors='replace').split()
        best = t if best is None else min(best, t)
    return best, out


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    qxrun = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    startq, _ = best_time([qxrun, os.path.join(BENCH, 'empty.bas')], repeats)
    startp, _ = best_time([sys.executable, os.path.join(BENCH, 'empty.py')], repeats)
    print('start-up: qxrun %.3f s, python %.3f s' % (startq, startp))
    print('%-9s %9s %9s %7s %7s %9s %9s %6s' %
          ('program', 'qxrun s', 'python s', 'ratio', 'net', 'qx x4', 'py x4', 'work'))
    worst = 0
    for name, full, quarter, work in PROGRAMS:
        bas = os.path.join(BENCH, name + '.bas')
        py = os.path.join(BENCH, name + '.py')
        times = {}
        for size in (full, quarter):
            tq, oq = best_time([qxrun, bas, str(size)], repeats)
            tp, op = best_time([sys.executable, py, str(size)], repeats)
            if oq != op:
                sys.exit('%s %d: qxrun printed %s, Python %s' % (name, size, oq, op))
            times[size] = (tq, tp)
        tq, tp = times[full]
        ratio = tq / tp
        net = lambda t, start: max(t - start, 1e-3)
        netratio = net(tq, startq) / net(tp, startp)
        worst = max(worst, netratio)
        print('%-9s %9.3f %9.3f %7.2f %7.2f %9.2f %9.2f %6.2f' %
              (name, tq, tp, ratio, netratio,
               net(tq, startq) / net(times[quarter][0], startq),
               net(tp, startp) / net(times[quarter][1], startp), work))
    print('slowest ratio qxrun / Python without start-up: %.2f' % worst)


if __name__ == '__main__':
    main()
