# Replacing in a big text: every "needle" of a text of 200,000 lines
# replaced by replaceText, 3 times.
import re
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    parts = []
    for i in range(1, 200000 * S + 1):
        if i % 10 == 0:
            parts.append("line %d holds the needle among some filler words\n" % i)
        else:
            parts.append("line %d holds nothing but some other filler words\n" % i)
    t = "".join(parts)
    pattern = re.compile("needle")
    for _ in range(3):
        u = pattern.sub("thread", t)
    print(len(u), u.find("thread") + 1, u.find("needle") + 1)

main()
