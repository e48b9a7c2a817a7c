# Successive lineOffset matches: every line holding "needle" of a text of
# 100,000 lines, each search skipping the lines up to the previous match.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    parts = []
    for i in range(1, 100000 * S + 1):
        if i % 10 == 0:
            parts.append("line %d holds the needle among some filler words\n" % i)
        else:
            parts.append("line %d holds nothing but some other filler words\n" % i)
    lines = "".join(parts).split("\n")
    skip = 0
    found = 0
    while True:
        p = 0
        for k in range(skip, len(lines)):
            if "needle" in lines[k]:
                p = k - skip + 1
                break
        if p == 0:
            break
        skip += p
        found += 1
    print(found, skip)

main()
