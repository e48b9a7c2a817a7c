# Successive wordOffset and itemOffset matches: every word, then every
# item, holding "needle" of a text of 200,000 words (items), each search
# skipping the chunks up to the previous match.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def walk(chunks, found):
    skip = 0
    while True:
        p = 0
        for k in range(skip, len(chunks)):
            if "needle" in chunks[k]:
                p = k - skip + 1
                break
        if p == 0:
            return skip, found
        skip += p
        found += 1

def main():
    parts = []
    for i in range(1, 200000 * S + 1):
        parts.append(("needle%d, " if i % 10 == 0 else "word%d, ") % i)
    t = "".join(parts)
    words, found = walk(t.split(), 0)
    items, found = walk(t.split(","), found)
    print(found, words, items)

main()
