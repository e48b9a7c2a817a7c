# Conditions: an if/else chain chosen by i mod 7.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    n = 4000000 * S
    total = 0
    for i in range(1, n + 1):
        r = i % 7
        if r == 0:
            total += 1
        elif r == 1:
            total += 2
        elif r == 2:
            total += 3
        elif r == 3:
            total += 4
        elif r == 4:
            total += 5
        elif r == 5:
            total += 6
        else:
            total += 7
    print(total)

main()
