# Offset: the position of a substring near the end of a long text, N times.
def main():
    n = 60000
    t = "abcdefghij" * 2000 + "needle" + "abc"
    total = 0
    for i in range(n):
        total += t.find("needle") + 1
    print(total)

main()
