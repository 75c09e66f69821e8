# A loop of text functions, N times.
import sys


def main():
    n = int(sys.argv[1])
    total = 0
    s = "  The Quick Brown Fox  "
    for i in range(1, n + 1):
        t = s.strip(" ").upper()
        total += (t.find("FOX") + 1) + len(t[4:9]) + ord(t[-1])
        t = t[:9].lower() + " " + str(i)
        total += len(t)
    print(total)


main()
