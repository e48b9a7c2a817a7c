# Walking every line of a big text, several times over.
def main():
    m = 200000
    passes = 10
    t = "".join("line %d\n" % i for i in range(1, m + 1))
    total = 0
    for p in range(passes):
        for line in t.splitlines():
            total += len(line)
    print(total)

main()
