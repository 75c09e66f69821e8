# Quicksort of N (at most 30 000) pseudo-random numbers.
import sys


def qsort(a, lo, hi):
    i, j = lo, hi
    p = a[(lo + hi) // 2]
    while i <= j:
        while a[i] < p:
            i += 1
        while a[j] > p:
            j -= 1
        if i <= j:
            a[i], a[j] = a[j], a[i]
            i += 1
            j -= 1
    if lo < j:
        qsort(a, lo, j)
    if i < hi:
        qsort(a, i, hi)


def main():
    n = int(sys.argv[1])
    a = [0] * (n + 1)
    seed = 12345
    for i in range(1, n + 1):
        seed = seed * 16807 % 2147483647
        a[i] = seed
    qsort(a, 1, n)
    bad = sum(1 for i in range(2, n + 1) if a[i - 1] > a[i])
    print(" %d  %d  %d  %d " % (a[1], a[n // 2], a[n], bad))


main()
