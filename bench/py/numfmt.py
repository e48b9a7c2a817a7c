# Number formatting: a fraction and an integer made text and joined, N times.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
# Numbers are written with at most 6 decimals and no trailing zeros.
def main():
    n = 700000 * S
    total = 0
    for i in range(1, n + 1):
        s = ("%.6f" % (i * 1.5)).rstrip("0").rstrip(".") + ":" + str(i)
        total += len(s)
    print(total)

main()
