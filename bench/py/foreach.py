# Walking every line of a big text, several times over.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    m = 200000 * S
    passes = 10
    t = "".join("line %d\n" % i for i in range(1, m + 1))
    total = 0
    for p in range(passes):
        for line in t.splitlines():
            total += len(line)
    print(total)

main()
