# Arrays: N elements set, then read back.
def main():
    n = 1000000
    a = {}
    for i in range(1, n + 1):
        a[i] = i * 2
    total = 0
    for i in range(1, n + 1):
        total += a[i]
    print(total)

main()
