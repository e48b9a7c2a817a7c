# Reference answers for the regular-expression tests from Python's re module.
# Each input line is "<pattern hex> <subject hex>" (an empty text is "-");
# each output line is "N" for no match or "M" and the start and end of the
# whole match and of every group (-1 -1 for a group that took no part).
# The engine's dialect is translated first: "^" and "$" anchor at the ends
# of the subject only, "." takes every byte, "\c" is c itself, and sets hold
# no escapes.
import re
import sys


def byte_class(b):
    return b"\\x%02x" % b


def translate_set(p, i, out):
    """p[i] is just after "["; returns the index after the closing "]"."""
    negated = p[i] == ord("^")
    if negated:
        i += 1
    members = []
    if p[i] in b"]-":
        members.append(p[i])
        i += 1
    while p[i] != ord("]"):
        if p[i] == ord("-"):
            i += 1
            if p[i] == ord("]"):
                members.append(ord("-"))
            else:
                # The range starts after the byte before the "-".
                members.extend(range(p[i - 2] + 1, p[i] + 1))
                i += 1
        else:
            members.append(p[i])
            i += 1
    out.append(b"[" + (b"^" if negated else b"") + b"".join(byte_class(m) for m in members) + b"]")
    return i + 1


def translate(p):
    out = []
    i = 0
    while i < len(p):
        c = p[i]
        if c == ord("^"):
            out.append(b"\\A")
        elif c == ord("$"):
            out.append(b"\\Z")
        elif c == ord("."):
            out.append(b".")
        elif c == ord("\\"):
            i += 1
            out.append(byte_class(p[i]))
        elif c == ord("["):
            i = translate_set(p, i + 1, out)
            continue
        elif c in b"()|*+?":
            out.append(bytes([c]))
        else:
            out.append(byte_class(c))
        i += 1
    return b"".join(out)


def unhex(field):
    return b"" if field == "-" else bytes.fromhex(field)


def main():
    with open(sys.argv[1]) as cases, open(sys.argv[2], "w") as answers:
        for line in cases:
            pattern_hex, subject_hex = line.split()
            pattern = re.compile(translate(unhex(pattern_hex)), re.DOTALL)
            m = pattern.search(unhex(subject_hex))
            if not m:
                answers.write("N\n")
                continue
            spans = [m.span(g) for g in range(pattern.groups + 1)]
            answers.write("M " + " ".join("%d %d" % s for s in spans) + "\n")


main()
