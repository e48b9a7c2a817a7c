// The wildcard patterns of the filter command: "*" any run of bytes, "?" any
// one byte, "[...]" one byte of a class, every other byte itself.
#pragma once

#include "CXTypes.h"

// Whether the whole line matches the pattern.  A run of stars counts as one.
// A class may be negated by "!" right after "[" and holds single bytes and
// ranges such as "a-z"; a "-" first or right before "]" and a "]" right after
// "[" or "[!" stand for themselves, and a class without its closing "]"
// matches nothing.  Class members always compare exactly; other bytes ignore
// case unless caseSensitive is set.  The time is at most proportional to the
// product of the two lengths, however many stars the pattern holds.
bool wildcardMatch(CXTextSpan line, CXTextSpan pattern, bool caseSensitive);
