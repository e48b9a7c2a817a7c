# Lines counted from the end of a big text: a 200000-line text grows by a
# line 20000 times, and each time its last line and the line before it
# are read.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1

def from_end(t, k):
    # line -k of t: the k-th line from the end, a closing line end ignored
    end = len(t) - 1 if t.endswith("\n") else len(t)
    for _ in range(k - 1):
        end = t.rfind("\n", 0, end)
    start = t.rfind("\n", 0, end) + 1
    return t[start:end]

def main():
    parts = [str(i) + "\n" for i in range(1, 200000 * S + 1)]
    t = "".join(parts)
    total = 0
    for i in range(1, 20001):
        t += str(i) + "\n"
        total += int(from_end(t, 1))
        total += int(from_end(t, 2))
    print(total)

main()
