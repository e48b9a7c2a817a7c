// The write command: text or binary numbers to an open file, a process,
// standard output or standard error.
//
// Regular files are written through their stream.  A process's input, and
// a pipe or device opened as a file, may be full: those are written in
// slices that wait for room and let timer messages run, so the entry is
// found again by name after each wait.
#include "CXFileCommands.h"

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

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

using namespace fileio;

namespace {

const CXTextSpan writeFailed("Error writing file.");
// Bytes handed to a pipe at a time, and the longest wait for room.
constexpr size_t writeSlice = 65536;
constexpr int roomWaitMilliseconds = 50;

// The 64 bits of a number for the integer units, truncated toward zero.
// NaN gives 0; values beyond the range saturate at its ends (unsigned
// values beyond the signed range keep their unsigned bits); the narrower
// units then keep the low bytes, so they wrap.
uint64_t integerBits(double value, bool isUnsigned) {
    if (std::isnan(value)) return 0;
    const double truncated = std::trunc(value);
    if (isUnsigned && truncated >= 9223372036854775808.0)
        return truncated >= 18446744073709551616.0 ? UINT64_MAX : uint64_t(truncated);
    if (truncated >= 9223372036854775808.0) return uint64_t(INT64_MAX);
    if (truncated < -9223372036854775808.0) return uint64_t(INT64_MIN);
    return uint64_t(int64_t(truncated));
}

// A double as a float without an undefined conversion: beyond the float
// range it becomes an infinity of its sign.
float toFloat(double value) {
    constexpr double largest = 3.4028234663852886e38;
    if (value > largest) return HUGE_VALF;
    if (value < -largest) return -HUGE_VALF;
    return float(value);
}

void appendBigEndian(std::string &out, uint64_t bits, uint32_t size) {
    for (uint32_t i = size; i > 0; --i) out.push_back(char(uint8_t(bits >> ((i - 1) * 8))));
}

// The bytes of one number in the unit.
void appendUnit(std::string &out, double value, int32_t unit) {
    switch (unit) {
    case TU_REAL4: {
        const float single = toFloat(value);
        out.append(reinterpret_cast<const char *>(&single), sizeof single);
        return;
    }
    case TU_REAL8:
        out.append(reinterpret_cast<const char *>(&value), sizeof value);
        return;
    case TU_INT1:
    case TU_UINT1:
        appendBigEndian(out, integerBits(value, unit == TU_UINT1), 1);
        return;
    case TU_INT2:
    case TU_UINT2:
        appendBigEndian(out, integerBits(value, unit == TU_UINT2), 2);
        return;
    case TU_INT4:
    case TU_UINT4:
        appendBigEndian(out, integerBits(value, unit == TU_UINT4), 4);
        return;
    default: // int8, uint8
        appendBigEndian(out, integerBits(value, unit == TU_UINT8), 8);
        return;
    }
}

bool isBinaryUnit(int32_t unit) {
    return unit != TU_CHARS && unit != TU_ITEMS && unit != TU_LINES && unit != TU_WORDS && unit != TU_TOKENS;
}

// The bytes the data makes in the unit: the binary units take the
// comma-separated numbers; false with the piece that is no number.
bool encodeData(CXTextSpan data, int32_t unit, std::string &out, CXTextSpan &badPiece) {
    if (unit == TU_TOKENS || data.length == 0) return true;
    if (!isBinaryUnit(unit)) {
        out.assign(data.text, data.length);
        return true;
    }
    uint32_t start = 0;
    while (start <= data.length) {
        const char *comma = static_cast<const char *>(std::memchr(data.text + start, ',', data.length - start));
        const uint32_t end = comma ? uint32_t(comma - data.text) : data.length;
        const CXTextSpan piece(data.text + start, end - start);
        double value = 0.0;
        if (!textToDouble(piece, value)) {
            badPiece = piece;
            return false;
        }
        appendUnit(out, value, unit);
        start = end + 1;
    }
    return true;
}

// The stream a write goes to now, or null when it is gone.
CXStream *targetStream(int32_t kind, CXTextSpan name) {
    if (kind == RK_STDOUT) return stdoutStream;
    if (kind == RK_STDERR) return stderrStream;
    CXOpenEntry *entry = kind == RK_PROCESS ? findProcess(name) : findFile(name);
    return entry ? entry->writeStream : nullptr;
}

// Writes through the descriptor in slices, waiting for room while the pipe
// is full.  Each wait lets timer messages run, and the stream is found
// again afterwards.  False when the target went away, refused the bytes
// (a reader that ended) or the wait was interrupted.
bool writeInSlices(int32_t kind, CXTextSpan name, const std::string &bytes) {
    CXStream *stream = targetStream(kind, name);
    if (!stream || !stream->file || osStreamFlush(stream) != IO_NORMAL) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const int fd = fileno(stream->file);
        osSetNonBlocking(fd);
        const ssize_t n = ::write(fd, bytes.data() + done, std::min(bytes.size() - done, writeSlice));
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR && !abortPending) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd room{fd, POLLOUT, 0};
        poll(&room, 1, roomWaitMilliseconds);
        if (osWaitSlice(0.0)) return false;
        stream = targetStream(kind, name);
        if (!stream || !stream->file) return false;
    }
    return true;
}

} // namespace

CXWrite::~CXWrite() {
    delete data;
    delete name;
    delete positionOrMessage;
}

// write ::= "write" expr "to" kind [ expr ] [ "at" expr | "with" "message" expr ] [ [ preposition ] unit ]
int CXWrite::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!point.parseExpression(false, true, data)) return parseFailed(428, point);
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL || !tokenIs(point, "to")) return parseFailed(431, point);
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(432, point);
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_OPEN_KIND, entry) != PS_NORMAL) return parseFailed(430, point);
    kind = entry->code;
    if (kind != RK_STDOUT && kind != RK_STDERR && !point.parseExpression(false, true, name))
        return parseFailed(429, point);
    return parseTail(point);
}

// tail ::= [ "at" expr | "with" [ "message" ] expr ] [ [ preposition ] unit ]
int CXWrite::parseTail(CXScriptPoint &point) {
    if (skipWord(point, "at")) {
        hasPosition = true;
        if (!point.parseExpression(false, true, positionOrMessage)) return parseFailed(427, point);
    } else if (skipWord(point, "with")) {
        skipWord(point, "message");
        if (!point.parseExpression(false, true, positionOrMessage)) return parseFailed(427, point);
    }
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return 1;
    const CXKeywordEntry *entry = nullptr;
    bool preposition = false;
    if (point.lookupKeyword(KT_FACTOR, entry) == PS_NORMAL && entry->type >= KW_PREP && entry->type <= KW_PREP_FROM) {
        preposition = true;
        if (point.nextToken(tokenClass) != PS_NORMAL) {
            point.backup();
            return 1;
        }
    }
    if (point.lookupKeyword(KT_UNIT, entry) == PS_NORMAL) {
        unit = entry->code;
        return 1;
    }
    // Not a unit: the words are given back.
    point.backup();
    if (preposition) point.backup();
    return 1;
}

ExecStatus CXWrite::exec(CXEvalContext &context) {
    std::string owned;
    const bool named = kind != RK_STDOUT && kind != RK_STDERR;
    if (named && !evaluateName(name, context, owned)) return execFailed(576, line, column);
    const CXTextSpan key = spanOf(owned);
    if (kind == RK_SOCKET) return writeSocket(context, owned);
    const bool isFile = kind == RK_FILE || kind == RK_DRIVER;
    auto openForWrite = [&]() -> bool {
        if (kind == RK_STDOUT || kind == RK_STDERR) return true;
        CXOpenEntry *entry = kind == RK_PROCESS ? findProcess(key) : isFile ? findFile(key) : nullptr;
        return entry && entry->writeStream && entry->mode != OM_NEITHER && entry->mode != OM_READ &&
               entry->mode != OM_MOVIE_PLAYER;
    };
    auto notOpen = [&]() {
        osSetResult(kind == RK_PROCESS ? CXTextSpan("Process is not open for write.")
                                       : CXTextSpan("File is not open for write."));
        return ES_NORMAL;
    };
    if (!openForWrite()) return notOpen();

    bool atEnd = false;
    int64_t offset = 0;
    if (isFile && hasPosition) {
        CXEvalContext place(context);
        if (!positionOrMessage->eval(place) || !readPosition(place, atEnd, offset))
            return execFailed(576, line, column);
    }
    CXEvalContext value(context);
    if (!data->eval(value)) return execFailed(576, line, column);
    osSetResult(CXTextSpan());
    CXTextSpan text = valueText(value);

    // A byte 4 to a process ends its input after what comes before it.
    bool endOfInput = false;
    if (kind == RK_PROCESS && text.length > 0) {
        if (const void *mark = std::memchr(text.text, '\004', text.length)) {
            text.length = uint32_t(static_cast<const char *>(mark) - text.text);
            endOfInput = true;
        }
    }
    std::string bytes;
    CXTextSpan badPiece;
    if (!encodeData(text, unit, bytes, badPiece)) {
        osSetResult(writeFailed);
        return execFailed(200, line, column, badPiece);
    }
    if (bytes.size() > UINT32_MAX) {
        osSetResult(writeFailed);
        return ES_NORMAL;
    }

    // The evaluations may have run handlers: look again.
    if (!openForWrite()) return notOpen();
    bool written = true;
    if (isFile) {
        CXOpenEntry *entry = findFile(key);
        CXStream *stream = entry->writeStream;
        if (hasPosition) {
            settlePushback(*entry);
            const StreamStatus moved = atEnd        ? osStreamSeekFromEnd(stream, 0)
                                       : offset < 0 ? osStreamSeekFromEnd(stream, offset)
                                                    : osStreamSeek(stream, offset);
            if (moved != IO_NORMAL) {
                osSetResult(CXTextSpan("Error seeking in file."));
                return ES_NORMAL;
            }
            // Like seek: closing must not cut the file at this write.
            stream->flags |= STREAM_POSITIONED;
        } else if (entry->pushback.state != PUSHBACK_NONE) {
            settlePushback(*entry);
        }
        if (isRegularFile(stream)) {
            written = osStreamWrite(bytes.data(), 1, uint32_t(bytes.size()), stream) == IO_NORMAL &&
                      osStreamFlush(stream) == IO_NORMAL;
            stream->flags |= STREAM_WRITTEN;
        } else {
            written = writeInSlices(kind, key, bytes);
        }
    } else if (kind == RK_PROCESS) {
        written = writeInSlices(kind, key, bytes);
        if (endOfInput) {
            if (CXOpenEntry *entry = findProcess(key)) {
                osStreamClose(entry->writeStream);
                entry->mode = entry->mode == OM_UPDATE ? OM_READ : OM_NEITHER;
            }
        }
    } else {
        CXStream *stream = targetStream(kind, key);
        written = stream && osStreamWrite(bytes.data(), 1, uint32_t(bytes.size()), stream) == IO_NORMAL &&
                  osStreamFlush(stream) == IO_NORMAL;
    }
    if (!written) osSetResult(writeFailed);
    return ES_NORMAL;
}
