# String building by appending a short text N times.
def main():
    n = 8000000
    s = ""
    for i in range(n):
        s += "ab"
    print(len(s))

main()
