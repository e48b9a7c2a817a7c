# Counting loop with arithmetic: the sum of 1..N.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    n = 10000000 * S
    total = 0
    for i in range(1, n + 1):
        total += i
    print(total)

main()
