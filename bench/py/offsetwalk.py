# Successive offset matches: every "needle" of a text of 400,000 lines
# (about 16 MB), each search starting just after the previous match.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    n = 400000 * S
    parts = []
    for i in range(1, n + 1):
        if i % 10 == 0:
            parts.append("line %d holds the needle among some filler words\n" % i)
        else:
            parts.append("line %d holds nothing but some other filler words\n" % i)
    t = "".join(parts)
    skip = 0
    found = 0
    while True:
        i = t.find("needle", skip)
        if i < 0:
            break
        skip = i + 1
        found += 1
    print(found, skip)

main()
