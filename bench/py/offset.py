# Offset: the position of a substring near the end of a long text, N times.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    n = 60000 * S
    t = "abcdefghij" * 2000 + "needle" + "abc"
    total = 0
    for i in range(n):
        total += t.find("needle") + 1
    print(total)

main()
