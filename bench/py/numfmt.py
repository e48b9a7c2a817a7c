# Number formatting: a fraction and an integer made text and joined, N times.
# Numbers are written with at most 6 decimals and no trailing zeros.
def main():
    n = 700000
    total = 0
    for i in range(1, n + 1):
        s = ("%.6f" % (i * 1.5)).rstrip("0").rstrip(".") + ":" + str(i)
        total += len(s)
    print(total)

main()
