# A text built from N one-character pieces.
import sys


def main():
    n = int(sys.argv[1])
    s = ""
    for i in range(n):
        s += "x"
    print(len(s))


main()
