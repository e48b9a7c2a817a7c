# A big text passed to a function in a loop: 20,000 calls with a text of
# 1 MB that neither side changes.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def size_of(text):
    return len(text)

def main():
    t = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN" * (20000 * S)
    total = 0
    for _ in range(20000):
        total += size_of(t)
    print(total)

main()
