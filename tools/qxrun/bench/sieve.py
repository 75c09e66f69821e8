# Sieve of primes up to N (at most 32 000), 30 times over.
import sys


def main():
    n = int(sys.argv[1])
    flags = [0] * 32001
    count = 0
    for rep in range(30):
        for i in range(2, n + 1):
            flags[i] = 1
        count = 0
        for i in range(2, n + 1):
            if flags[i]:
                count += 1
                for j in range(i + i, n + 1, i):
                    flags[j] = 0
    print(count)


main()
