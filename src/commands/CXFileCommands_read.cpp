// The read command: counted units, lines, items, words or up to a
// terminator from an open file, a process or standard input into "it".
//
// A read that must wait (a process or a pipe with nothing more yet) lets
// timer messages run, and their handlers may close the resource or grow the
// tables.  So no entry or stream is kept across a wait: the source is found
// again by kind and name after each one, and a source that went away ends
// the read as end of data.
#include "CXFileCommands.h"

#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXFileCommands_shared.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXOsProcess.h"
#include "CXOsServices.h"
#include "CXScriptPoint.h"
#include "CXStream.h"
#include "CXTextConv.h"
#include "CXVarref.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>

using namespace fileio;

namespace {

// The forms of the repeat table that read uses.
constexpr int32_t formFor = 2;
constexpr int32_t formUntil = 5;

// How a read ended.
enum ReadOutcome {
    RO_DONE = 0,
    RO_ERROR = 2,
    RO_EOF = 3,
    RO_TIMED_OUT = 4,
    RO_ABORTED = 5,    // the abort key: an execution error
    RO_INTERRUPTED = 6, // quit was asked for while waiting
};

// The longest wait between two looks at the source.
constexpr double waitSlice = 0.25;
// Bytes asked for at a time when many are wanted.
constexpr uint32_t readChunk = 8192;
// The most a read takes: a text's length is counted in 32 bits.
constexpr size_t maxTextBytes = UINT32_MAX - readChunk;
// Standard input has no table entry; the byte its line reads keep back
// lives here.
CXPushback stdinPushback;

bool isBlankByte(uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f';
}

// The source of one read, found again by name whenever it is needed.
struct ReadSource {
    int32_t kind;
    std::string name;
    CXStream *stream = nullptr;
    CXPushback *pushback = nullptr;

    // Looks the source up now; false when it is gone or no longer readable.
    bool find() {
        if (kind == RK_STDIN) {
            stream = stdinStream;
            pushback = &stdinPushback;
            return stream != nullptr;
        }
        const CXTextSpan key = spanOf(name);
        CXOpenEntry *entry = kind == RK_PROCESS ? findProcess(key) : findFile(key);
        stream = entry ? entry->readStream : nullptr;
        pushback = entry ? &entry->pushback : nullptr;
        return stream != nullptr;
    }
    int descriptor() const { return stream && stream->file ? fileno(stream->file) : -1; }
};

// One read in progress: where from, until when, and what has come.
struct ReadJob {
    ReadSource source;
    double deadline; // on the monotonic clock; infinity for none
    std::string data;
};

// Takes up to count bytes, the kept-back byte first; count becomes what
// was taken.  The status is the stream's for the last read made.
StreamStatus takeBytes(ReadSource &source, uint8_t *out, uint32_t &count) {
    const uint32_t wanted = count;
    count = 0;
    CXPushback &kept = *source.pushback;
    if (wanted == 0) return IO_NORMAL;
    if (kept.state == PUSHBACK_SKIP_LF) {
        // The LF of a CR LF that ended the last line read has come late.
        uint8_t byte = 0;
        uint32_t one = 1;
        const StreamStatus status = osStreamRead(&byte, 1, one, source.stream);
        if (one == 0) return status;
        kept.state = PUSHBACK_NONE;
        if (byte != '\n') {
            kept.state = PUSHBACK_BYTE;
            kept.byte = byte;
        }
    }
    if (kept.state == PUSHBACK_BYTE) {
        out[0] = kept.byte;
        kept.state = PUSHBACK_NONE;
        count = 1;
        if (wanted == 1) return IO_NORMAL;
    }
    uint32_t got = wanted - count;
    const StreamStatus status = osStreamRead(out + count, 1, got, source.stream);
    count += got;
    return status;
}

// Waits for more bytes: RO_DONE to look again, or how the read ends.  Lets
// timer messages run, so the source is found again afterwards (handlers may
// have closed it or moved its entry).
int waitForBytes(ReadJob &job) {
    const double now = monotonicNow();
    if (!(now < job.deadline)) return RO_TIMED_OUT;
    const double slice = std::min(waitSlice, job.deadline - now);
    const int32_t outerFd = blockingReadFd; // reads nest through the handlers of a wait
    blockingReadFd = job.source.descriptor();
    const bool interrupted = osWaitSlice(slice);
    blockingReadFd = outerFd;
    if (!interrupted) return job.source.find() ? RO_DONE : RO_EOF;
    return abortPending ? RO_ABORTED : RO_INTERRUPTED;
}

// What a short read means: the end, a failure, or a wait for more (a pipe
// or device with nothing yet, which is not its end).
int afterShortRead(ReadJob &job, StreamStatus status) {
    if (status == IO_ERROR) return abortPending ? RO_ABORTED : RO_ERROR;
    if (status == IO_EOF) return RO_EOF;
    return waitForBytes(job);
}

// Reads until bytes have come, the data ends, or the time is up.
int readCounted(ReadJob &job, uint64_t bytes) {
    if (!job.source.find()) return RO_EOF;
    while (job.data.size() < bytes) {
        if (job.data.size() >= maxTextBytes) return RO_ERROR;
        const size_t at = job.data.size();
        const uint32_t chunk = uint32_t(std::min<uint64_t>(bytes - at, readChunk));
        // The text grows with what arrives, never by what was asked for.
        job.data.resize(at + chunk);
        uint32_t got = chunk;
        const StreamStatus status = takeBytes(job.source, reinterpret_cast<uint8_t *>(&job.data[at]), got);
        job.data.resize(at + got);
        if (got == chunk) continue;
        if (const int outcome = afterShortRead(job, status)) return outcome;
    }
    return RO_DONE;
}

// After a CR ended the last line wanted: the LF of a CR LF is dropped, any
// other byte is kept back in the entry for the next read.  When nothing has
// come yet, the entry remembers to drop a LF that comes first.
void finishLineAfterCR(ReadSource &source) {
    uint8_t byte = 0;
    uint32_t one = 1;
    const StreamStatus status = takeBytes(source, &byte, one);
    if (one == 1) {
        if (byte != '\n') *source.pushback = CXPushback{PUSHBACK_BYTE, byte};
    } else if (status == IO_NONE) {
        *source.pushback = CXPushback{PUSHBACK_SKIP_LF, 0};
    }
}

// Reads to the end of the data (a terminator beginning with byte 4).
int readToEnd(ReadJob &job) {
    if (!job.source.find()) return RO_EOF;
    for (;;) {
        if (job.data.size() >= maxTextBytes) return RO_ERROR;
        const size_t at = job.data.size();
        job.data.resize(at + readChunk);
        uint32_t got = readChunk;
        const StreamStatus status = takeBytes(job.source, reinterpret_cast<uint8_t *>(&job.data[at]), got);
        job.data.resize(at + got);
        if (got == readChunk) continue;
        if (const int outcome = afterShortRead(job, status)) return outcome;
    }
}

// Reads until count terminators (or, in word mode, count words) have come.
// A terminator of a lone LF also takes a CR, and a CR LF counts once.  An
// empty terminator reads what is there: a short read is the end at once.
int readUntil(ReadJob &job, uint64_t count, CXTextSpan terminator, bool words) {
    if (count == 0) return RO_DONE;
    if (!job.source.find()) return RO_EOF;
    if (!words && terminator.length > 0 && terminator.text[0] == '\004') return readToEnd(job);
    const bool lineEnd = !words && terminator.length == 1 && terminator.text[0] == '\n';
    uint64_t found = 0;
    bool inWord = false;
    bool afterCR = false;
    for (;;) {
        if (job.data.size() >= maxTextBytes) return RO_ERROR;
        uint8_t byte = 0;
        uint32_t one = 1;
        const StreamStatus status = takeBytes(job.source, &byte, one);
        if (one == 0) {
            if (!words && terminator.length == 0 && status != IO_ERROR) return RO_EOF;
            if (const int outcome = afterShortRead(job, status)) return outcome;
            continue;
        }
        if (afterCR) {
            afterCR = false;
            if (byte == '\n') continue;
        }
        job.data.push_back(char(byte));
        if (words) {
            if (!inWord) {
                inWord = !isBlankByte(byte);
            } else if (isBlankByte(byte)) {
                inWord = false;
                if (++found >= count) return RO_DONE;
            }
            continue;
        }
        if (lineEnd && byte == '\r') {
            afterCR = true;
            if (++found < count) continue;
            finishLineAfterCR(job.source);
            return RO_DONE;
        }
        const size_t size = job.data.size();
        if (terminator.length > 0 && size >= terminator.length &&
            std::memcmp(job.data.data() + size - terminator.length, terminator.text, terminator.length) == 0 &&
            ++found >= count)
            return RO_DONE;
    }
}

// Bytes per unit of the binary units; 0 for the text units.
uint32_t unitSize(int32_t unit) {
    switch (unit) {
    case TU_INT1:
    case TU_UINT1:
        return 1;
    case TU_INT2:
    case TU_UINT2:
        return 2;
    case TU_INT4:
    case TU_UINT4:
    case TU_REAL4:
        return 4;
    case TU_INT8:
    case TU_UINT8:
    case TU_REAL8:
        return 8;
    default:
        return 0;
    }
}

// The big-endian unsigned value of size bytes.
uint64_t bigEndian(const uint8_t *bytes, uint32_t size) {
    uint64_t value = 0;
    for (uint32_t i = 0; i < size; ++i) value = (value << 8) | bytes[i];
    return value;
}

// The value as a signed number of size bytes (two's complement).
int64_t signExtended(uint64_t value, uint32_t size) {
    if (size >= 8) return value > uint64_t(INT64_MAX) ? -int64_t(~value) - 1 : int64_t(value);
    const uint64_t sign = uint64_t(1) << (size * 8 - 1);
    return value & sign ? int64_t(value) - int64_t(sign << 1) : int64_t(value);
}

// The text of the binary numbers in bytes, joined by commas; a partial unit
// at the end is dropped.  Integers are big-endian, the order write uses;
// reals are in memory order and formatted by the context's number format.
std::string unitsToText(const std::string &bytes, int32_t unit, const CXEvalContext &format) {
    const uint32_t size = unitSize(unit);
    const bool isSigned = unit == TU_INT1 || unit == TU_INT2 || unit == TU_INT4 || unit == TU_INT8;
    const bool isReal = unit == TU_REAL4 || unit == TU_REAL8;
    std::string out;
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
    for (size_t at = 0; at + size <= bytes.size(); at += size) {
        if (at) out.push_back(',');
        if (isReal) {
            double value = 0.0;
            if (unit == TU_REAL4) {
                float single = 0.0f;
                std::memcpy(&single, data + at, sizeof single);
                value = single;
            } else {
                std::memcpy(&value, data + at, sizeof value);
            }
            doubleAppendText(out, value, format.width, format.maxDecimals, format.minDecimals);
            continue;
        }
        const uint64_t raw = bigEndian(data + at, size);
        char digits[24];
        const int n = isSigned ? std::snprintf(digits, sizeof digits, "%lld", (long long)signExtended(raw, size))
                               : std::snprintf(digits, sizeof digits, "%llu", (unsigned long long)raw);
        out.append(digits, size_t(n));
    }
    return out;
}

// A count as a whole number: rounded half away from zero; below 0, and NaN,
// count as 0; beyond what 64 bits of bytes could hold, as that.
uint64_t countOf(double value) {
    if (!(value > 0.0)) return 0;
    const double rounded = std::round(value);
    return rounded >= 9007199254740992.0 ? uint64_t(9007199254740992.0) : uint64_t(rounded);
}

// The time-out in seconds from its value and unit.
double secondsOf(double amount, uint16_t unit) {
    if (unit == F_MILLISECONDS) return amount / 1000.0;
    if (unit == F_SECONDS) return amount;
    return amount / 60.0;
}

// The result text of an outcome.
CXTextSpan outcomeText(int outcome) {
    switch (outcome) {
    case RO_ERROR:
    case RO_ABORTED:
    case RO_INTERRUPTED:
        return CXTextSpan("Error reading file.");
    case RO_EOF:
        return CXTextSpan("eof");
    case RO_TIMED_OUT:
        return CXTextSpan("timed out");
    default:
        return CXTextSpan();
    }
}

} // namespace

CXRead::~CXRead() {
    delete name;
    delete amount;
    delete timeout;
    delete positionOrMessage;
    delete it;
}

// read ::= "read" "from" kind [ expr ] [ "at" expr ] amount [ "in" expr [ time-unit ] ]
//          [ "with" "message" expr ]
int CXRead::parse(CXScriptPoint &point) {
    recordPosition(point);
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL || !tokenIs(point, "from")) return parseFailed(292, point);
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(294, point);
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_OPEN_KIND, entry) != PS_NORMAL) return parseFailed(290, point);
    kind = entry->code;
    if (kind != RK_STDIN && !point.parseExpression(false, true, name)) return parseFailed(289, point);
    if (skipWord(point, "at")) {
        if (!point.parseExpression(false, true, positionOrMessage)) return parseFailed(286, point);
        hasPosition = true;
        if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(291, point);
        point.backup();
    }
    if (!parseAmount(point)) return 0;
    if (!getIt(point, it)) return 0;
    return parseTail(point);
}

// amount ::= "for" ( expr | ("no"|"not") [word] ) [ unit ] | "until" ( expr | ("no"|"not") [word] )
//          | "with" "message" expr
int CXRead::parseAmount(CXScriptPoint &point) {
    TokenClass tokenClass;
    const CXKeywordEntry *entry = nullptr;
    if (point.nextToken(tokenClass) != PS_NORMAL || point.lookupKeyword(KT_REPEAT, entry) != PS_NORMAL)
        return parseFailed(293, point);
    if (entry->code == 7) { // with message: sockets deliver later
        skipWord(point, "message");
        delete positionOrMessage;
        positionOrMessage = nullptr;
        hasPosition = false;
        return point.parseExpression(false, true, positionOrMessage) ? 1 : parseFailed(288, point);
    }
    form = entry->code;
    if (skipWord(point, "no") || skipWord(point, "not")) {
        // No amount: an "until" reads what is there.
        if (point.nextToken(tokenClass) == PS_NORMAL && (tokenIs(point, "in") || tokenIs(point, "with")))
            point.backup();
    } else if (!point.parseExpression(false, true, amount)) {
        return parseFailed(287, point);
    }
    if (form == formFor && point.nextToken(tokenClass) == PS_NORMAL) {
        if (point.lookupKeyword(KT_UNIT, entry) == PS_NORMAL)
            unit = entry->code;
        else
            point.backup();
    }
    return 1;
}

// tail ::= [ "in" expr [ time-unit ] ] [ "with" "message" expr ]
int CXRead::parseTail(CXScriptPoint &point) {
    // The duration clause logs its own code; read reports 423 alone.
    ++errorSuppressCount;
    const int parsed = parseDuration(point, timeout, timeoutUnit);
    --errorSuppressCount;
    if (!parsed) return parseFailed(423, point);
    if (skipWord(point, "with")) {
        skipWord(point, "message");
        delete positionOrMessage;
        positionOrMessage = nullptr;
        hasPosition = false;
        if (!point.parseExpression(false, true, positionOrMessage)) return parseFailed(288, point);
    }
    return 1;
}

ExecStatus CXRead::exec(CXEvalContext &context) {
    double seconds = std::numeric_limits<double>::infinity();
    if (timeout) {
        CXEvalContext value(context);
        if (!timeout->eval(value)) return execFailed(440, line, column);
        double number = 0.0;
        if (!value.getReal(number, line, column, 442)) return ES_ERROR;
        seconds = std::isnan(number) ? 0.0 : secondsOf(number, timeoutUnit);
    }
    osSetResult(CXTextSpan());

    ReadJob job{ReadSource{kind, std::string()}, monotonicNow() + seconds, std::string()};
    bool textMode = true;
    if (kind == RK_STDIN) {
        if (!noUiMode && isatty(STDIN_FILENO)) {
            osSetResult(CXTextSpan("eof"));
            CXEvalContext empty(context);
            empty.clear();
            it->set(empty, false);
            return ES_NORMAL;
        }
    } else {
        if (!evaluateName(name, context, job.source.name)) return execFailed(335, line, column);
    }

    // Where to read from; the position may run a handler, so the entry is
    // looked up after it.
    bool atEnd = false;
    int64_t offset = 0;
    if ((kind == RK_FILE || kind == RK_DRIVER) && hasPosition) {
        CXEvalContext place(context);
        if (!positionOrMessage->eval(place) || !readPosition(place, atEnd, offset))
            return execFailed(438, line, column);
    }
    const CXTextSpan key = spanOf(job.source.name);
    switch (kind) {
    case RK_STDIN:
        break;
    case RK_FILE:
    case RK_DRIVER: {
        CXOpenEntry *entry = findFile(key);
        if (!entry || !entry->readStream) {
            osSetResult(CXTextSpan("File is not open for read."));
            return ES_NORMAL;
        }
        textMode = entry->textFlag != 0;
        CXStream *stream = entry->readStream;
        if (hasPosition) {
            settlePushback(*entry);
            const StreamStatus moved = atEnd        ? osStreamSeekFromEnd(stream, 0)
                                       : offset < 0 ? osStreamSeekFromEnd(stream, offset)
                                                    : osStreamSeek(stream, offset - 1);
            if (moved != IO_NORMAL) {
                osSetResult(CXTextSpan("Error seeking in file."));
                return ES_NORMAL;
            }
        } else if (stream->flags & STREAM_WRITTEN) {
            osStreamResync(stream);
        }
        break;
    }
    case RK_PROCESS: {
        CXOpenEntry *entry = findProcess(key);
        if (!entry || !entry->readStream || (entry->mode != OM_READ && entry->mode != OM_UPDATE)) {
            osSetResult(CXTextSpan("Process is not open for read."));
            return ES_NORMAL;
        }
        textMode = entry->textFlag != 0;
        break;
    }
    case RK_SOCKET:
        return readSocket(context, job.source.name, seconds);
    default:
        osSetResult(CXTextSpan("File is not open for read."));
        return ES_NORMAL;
    }

    int outcome = RO_DONE;
    if (form == formFor) {
        double number = 0.0;
        if (amount) {
            CXEvalContext value(context);
            if (!amount->eval(value)) return execFailed(445, line, column);
            if (!value.getReal(number, line, column, 445)) return ES_ERROR;
        }
        const uint64_t count = countOf(number);
        if (unit == TU_ITEMS)
            outcome = readUntil(job, count, CXTextSpan(",", 1), false);
        else if (unit == TU_LINES)
            outcome = readUntil(job, count, CXTextSpan("\n", 1), false);
        else if (unit == TU_WORDS)
            outcome = readUntil(job, count, CXTextSpan(), true);
        else {
            const uint32_t size = std::max<uint32_t>(unitSize(unit), 1);
            outcome = readCounted(job, count > UINT64_MAX / size ? UINT64_MAX : count * size);
        }
    } else if (form == formUntil) {
        CXEvalContext value(context);
        if (amount && !amount->eval(value)) return execFailed(443, line, column);
        const CXTextSpan terminator = amount ? valueText(value) : CXTextSpan();
        const std::string owned(terminator.text, terminator.length);
        outcome = readUntil(job, 1, CXTextSpan(owned.data(), uint32_t(owned.size())), false);
    } else {
        return execFailed(439, line, column);
    }

    osSetResult(outcomeText(outcome));
    if (outcome == RO_ABORTED) return execFailed(437, line, column);
    if (outcome == RO_INTERRUPTED) return ES_NORMAL;
    if ((kind == RK_FILE || kind == RK_DRIVER) && job.source.find()) osStreamResync(job.source.stream);

    CXEvalContext value(context);
    if (form == formFor && unitSize(unit) > 0) {
        const std::string numbers = unitsToText(job.data, unit, context);
        value.copyText(numbers.data(), uint32_t(numbers.size()));
    } else {
        value.copyText(job.data.data(), uint32_t(job.data.size()));
        if (textMode) value.convertTextRead();
    }
    if (!it->set(value, false)) return execFailed(335, line, column);
    return ES_NORMAL;
}
