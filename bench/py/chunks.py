# Chunk access: the k-th word, item and line of texts of 100 chunks each.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    n = 70000 * S
    words = " ".join("w%d" % k for k in range(1, 101))
    items = ",".join("i%d" % k for k in range(1, 101))
    lines = "\n".join("l%d" % k for k in range(1, 101))
    total = 0
    for i in range(1, n + 1):
        k = i % 100
        total += len(words.split()[k]) + len(items.split(",")[k]) + len(lines.split("\n")[k])
    print(total)

main()
