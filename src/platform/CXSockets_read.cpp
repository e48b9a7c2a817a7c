// The completion rule of queued socket reads.
#include "CXSocketsRead.h"

#include "CXSockets.h"

#include <algorithm>
#include <cstring>

namespace {

// The data has ended (or will never come, for a failed socket): a count
// read or an unmatched terminator read takes what is left.
CXReadCheck atEndOfData(CXTextSpan buffered, bool closed, bool failed) {
    CXReadCheck check;
    if (!closed || failed) return check;
    check.complete = true;
    check.length = buffered.length;
    check.eof = true;
    return check;
}

// Whatever is buffered, when there is any; the end of data otherwise.
CXReadCheck everything(CXTextSpan buffered, bool closed, bool failed) {
    if (buffered.length == 0) return atEndOfData(buffered, closed, failed);
    CXReadCheck check;
    check.complete = true;
    check.length = buffered.length;
    check.eof = closed;
    return check;
}

// Counts terminators in the bytes not searched yet; true once the wanted
// number is found.
bool searchTerminators(CXReadWant &want, CXTextSpan buffered) {
    const std::string &t = want.terminator;
    const char *const begin = buffered.text;
    const char *const end = buffered.text + buffered.length;
    // A terminator may straddle the previous end of the buffer.
    size_t from = want.scanned >= t.size() - 1 ? want.scanned - (t.size() - 1) : 0;
    from = std::max(from, want.foundEnd);
    const char *p = begin + std::min(from, size_t(buffered.length));
    while (want.found < want.repeat) {
        const char *hit = std::search(p, end, t.begin(), t.end());
        if (hit == end) break;
        ++want.found;
        p = hit + t.size();
        want.foundEnd = size_t(p - begin);
    }
    want.scanned = buffered.length;
    return want.found >= want.repeat;
}

bool isBlank(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f';
}

// Counts the words that a blank has ended in the bytes not searched yet.
CXReadCheck searchWords(CXReadWant &want, CXTextSpan buffered, bool closed, bool failed) {
    CXReadCheck check;
    size_t i = want.scanned;
    while (want.found < want.repeat && i < buffered.length) {
        const bool blank = isBlank(buffered.text[i++]);
        if (blank && want.inWord) {
            ++want.found;
            want.foundEnd = i;
        }
        want.inWord = !blank;
    }
    want.scanned = i;
    if (want.found >= want.repeat) {
        check.complete = true;
        check.length = want.foundEnd;
        return check;
    }
    return atEndOfData(buffered, closed, failed);
}

// The completion rule without the read limit.
CXReadCheck checkWithin(CXReadWant &want, CXTextSpan buffered, bool closed, bool failed) {
    if (want.words) return searchWords(want, buffered, closed, failed);
    if (!want.hasTerminator) {
        if (want.count == 0) return everything(buffered, closed, failed);
        if (want.count <= buffered.length) {
            CXReadCheck check;
            check.complete = true;
            check.length = size_t(want.count);
            return check;
        }
        return atEndOfData(buffered, closed, failed);
    }
    if (want.terminator.empty()) return everything(buffered, closed, failed);
    // End of transmission never matches: the read waits for the end of data.
    if (want.terminator[0] != '\4' && searchTerminators(want, buffered)) {
        CXReadCheck check;
        check.complete = true;
        check.length = want.foundEnd;
        return check;
    }
    return atEndOfData(buffered, closed, failed);
}

}  // namespace

CXReadCheck socketCheckRead(CXReadWant &want, CXTextSpan buffered, bool closed, bool failed) {
    CXReadCheck check = checkWithin(want, buffered, closed, failed);
    // No read takes more than a script may ask for: the buffer stops there.
    if (!check.complete && buffered.length >= SOCKET_READ_MAX) {
        check.complete = true;
        check.length = size_t(SOCKET_READ_MAX);
    }
    return check;
}

void socketDeliverLines(const CXReadWant &want, std::string &text) {
    if (!want.hasTerminator || want.terminator != "\n") return;
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[out++] = text[i];
    }
    text.resize(out);
}
