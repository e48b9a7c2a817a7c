# String building by appending a short text N times.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def main():
    n = 8000000 * S
    s = ""
    for i in range(n):
        s += "ab"
    print(len(s))

main()
