# Counting loop with arithmetic: the sum of 1..N.
def main():
    n = 10000000
    total = 0
    for i in range(1, n + 1):
        total += i
    print(total)

main()
