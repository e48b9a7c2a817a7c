# Recursive function calls.
import sys

S = int(sys.argv[1]) if len(sys.argv) > 1 else 1
def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)

print(sum(fib(32) for _ in range(S)))
