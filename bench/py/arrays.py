# Arrays: N elements set, then read back.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    n = 1000000 * S
    a = {}
    for i in range(1, n + 1):
        a[i] = i * 2
    total = 0
    for i in range(1, n + 1):
        total += a[i]
    print(total)

main()
