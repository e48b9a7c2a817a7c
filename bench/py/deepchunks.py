# Nested chunks deep in a big text: item 3 of every line of a text of
# 300,000 lines, read in order.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    n = 300000 * S
    t = "".join("row %d,%d,%d,end\n" % (i, i * 2, i % 97) for i in range(1, n + 1))
    lines = t.split("\n")
    total = 0
    for k in range(n):
        total += int(lines[k].split(",")[2])
    print(total)

main()
