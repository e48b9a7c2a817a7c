# Token reads deep in a big text: the second token of every line of a
# script-like text of 10,000 lines, read in order through the whole text.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    n = 10000 * S
    t = "".join("put %d into x\n" % i for i in range(1, n + 1))
    tokens = t.split()
    total = 0
    for k in range(1, n + 1):
        total += int(tokens[4 * k - 3])
    print(total)

main()
