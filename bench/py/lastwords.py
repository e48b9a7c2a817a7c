# Words counted from the end of a big text: a 200000-line text of two
# words a line grows by a line 20000 times, and each time its last word
# and the third word from the end are read.  Run as longline.py or
# longtokens.py, the text is one line of 400000 words growing by two words;
# as lasttokens.py and longtokens.py the work is the same (in these texts
# blanks separate the tokens too).
import os
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
ONE_LINE = os.path.basename(sys.argv[0]).startswith("long")

def piece(i):
    return " w " + str(i) if ONE_LINE else "w " + str(i) + "\n"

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
    parts = [piece(i) for i in range(1, 200000 * S + 1)]
    t = "".join(parts)
    total = 0
    for i in range(1, 20001):
        t += piece(i)
        total += int(from_end(t, 1))
        total += int(from_end(t, 3))
    print(total)

main()
