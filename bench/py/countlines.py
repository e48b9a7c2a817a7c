# Counting chunks of a big text: the number of lines, items, words and
# characters of a text of 200,000 lines, 5 times.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    t = "".join("line %d, some words, and more\n" % i for i in range(1, 200000 * S + 1))
    total = 0
    for _ in range(5):
        # A final delimiter ends the last chunk rather than opening another.
        total += t.count("\n") + (0 if t.endswith("\n") else 1)
        total += t.count(",") + (0 if t.endswith(",") else 1)
        total += len(t.split())
        total += len(t)
    print(total)

main()
