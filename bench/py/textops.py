# Whole-text operations on a big text: toUpper, toLower, contains and
# is in on a text of 200,000 lines, 5 times, then every case-sensitive
# match of offset with a skip.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    parts = []
    for i in range(1, 200000 * S + 1):
        if i % 10 == 0:
            parts.append("Line %d holds the Needle among some filler words\n" % i)
        else:
            parts.append("Line %d holds nothing but some other filler words\n" % i)
    t = "".join(parts)
    hits = 0
    for _ in range(5):
        u = t.upper()
        v = u.lower()
        hits += ("needle" in v) + ("absent" in v) + ("line 2000 holds" in v)
        hits += "line 1 holds" in v
    skip = 0
    while True:
        i = t.find("Needle", skip)
        if i < 0:
            break
        skip = i + 1
        hits += 1
    print(hits, skip, len(v))

main()
