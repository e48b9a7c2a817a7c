# Switch: a switch on i mod 10 with constant cases and fall-through.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    n = 2000000 * S
    total = 0
    for i in range(1, n + 1):
        r = i % 10
        match r:
            case 0:
                total += 1
            case 1 | 2:
                total += 2
            case 3:
                total += 3 + 4
            case 4:
                total += 4
            case 5:
                total += 5
            case _:
                total += 6
    print(total)

main()
