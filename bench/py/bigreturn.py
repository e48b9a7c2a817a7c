# A big text returned from a function in a loop: 20,000 calls that each
# return a text of 1 MB, stored in a variable by the caller.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def same(text):
    return text

def main():
    t = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN" * (20000 * S)
    total = 0
    for _ in range(20000):
        u = same(t)
        total += len(u)
    print(total)

main()
