# Branching: i mod 10, an if / else if / else chain and a switch with
# fall-through in each pass.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    n = 2000000 * S
    total = 0
    for i in range(1, n + 1):
        r = i % 10
        if r < 3:
            total += 1
        elif r < 6:
            total += 2
        else:
            total += 3
        match r:
            case 0 | 1:
                total += 10
            case 7:
                total += 20 + 30
            case _:
                total += 30
    print(total)

main()
