# Chunk writes deep in a big text: item 2 of every line of a text of
# 50,000 lines replaced in order, keeping its length.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    n = 50000 * S
    lines = ["row %d,aa,end" % i for i in range(1, n + 1)]
    for k in range(n):
        items = lines[k].split(",")
        items[1] = "bb"
        lines[k] = ",".join(items)
    t = "\n".join(lines) + "\n"
    print(len(t), lines[0].split(",")[1], lines[-1].split(",")[1], t.find("aa") + 1)

main()
