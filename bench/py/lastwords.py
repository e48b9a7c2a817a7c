# Words counted from the end of a big text: a 200000-line text of two
# words a line grows by a line 20000 times, and each time its last word
# and the third word from the end are read.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1

def from_end(t, k):
    # word -k of t: blanks separate words
    end = len(t)
    for _ in range(k):
        while end > 0 and t[end - 1].isspace():
            end -= 1
        start = end
        while start > 0 and not t[start - 1].isspace():
            start -= 1
        word = t[start:end]
        end = start
    return word

def main():
    parts = ["w " + str(i) + "\n" for i in range(1, 200000 * S + 1)]
    t = "".join(parts)
    total = 0
    for i in range(1, 20001):
        t += "w " + str(i) + "\n"
        total += int(from_end(t, 1))
        total += int(from_end(t, 3))
    print(total)

main()
