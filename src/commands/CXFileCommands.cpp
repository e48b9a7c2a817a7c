// The open, close and seek commands, and the lookups and position values
// that read and write share with them.
#include "CXFileCommands.h"

#include "CXChunk.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXFileCommands_shared.h"
#include "CXGlobals.h"
#include "CXGo.h"
#include "CXKeywords.h"
#include "CXOsFiles.h"
#include "CXOsServices.h"
#include "CXPrinterDC.h"
#include "CXStartup.h"
#include "CXScriptPoint.h"
#include "CXSocketCommands.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXTextConv.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Shared steps

namespace fileio {

CXTextSpan valueText(CXEvalContext &value) {
    value.ensureText();
    if (value.kind == VK_ARRAY) return CXTextSpan("", 0);
    return value.text;
}

bool evaluateName(CXExpression *expression, CXEvalContext &context, std::string &name) {
    CXEvalContext value(context);
    if (!expression->eval(value)) return false;
    const CXTextSpan text = valueText(value);
    name.assign(text.text, text.length);
    return true;
}

bool tokenIs(const CXScriptPoint &point, const char *word) { return point.getTokenLowercase().view() == word; }

bool skipWord(CXScriptPoint &point, const char *word) {
    TokenClass tokenClass;
    // A line end is not consumed, so there is nothing to step back over.
    if (point.nextToken(tokenClass) != PS_NORMAL) return false;
    if (tokenIs(point, word)) return true;
    point.backup();
    return false;
}

CXOpenEntry *findFile(CXTextSpan name) {
    uint16_t index = 0;
    return openFileFind(name, index) ? &openFiles[index] : nullptr;
}

CXOpenEntry *findProcess(CXTextSpan name) {
    uint16_t index = 0;
    return openProcessFind(name, index) ? &openProcesses[index] : nullptr;
}

CXStream *fileStream(const CXOpenEntry &entry) { return entry.readStream ? entry.readStream : entry.writeStream; }

bool readPosition(CXEvalContext &value, bool &atEnd, int64_t &offset) {
    const CXTextSpan text = valueText(value);
    atEnd = (text.length > 0 && text.text[0] == '\004') ||
            (text.length == 3 && (text.text[0] | 0x20) == 'e' && (text.text[1] | 0x20) == 'o' &&
             (text.text[2] | 0x20) == 'f');
    if (atEnd) return true;
    double number = 0.0;
    if (!textToDouble(text, number, value.convertOctals) || !std::isfinite(number) || number != std::trunc(number))
        return false;
    // 2^63 itself does not fit.
    if (!(std::fabs(number) < 9223372036854775808.0)) return false;
    offset = int64_t(number);
    return true;
}

bool isRegularFile(const CXStream *stream) {
    struct stat status {};
    return stream && stream->file && fstat(fileno(stream->file), &status) == 0 && S_ISREG(status.st_mode);
}

void settlePushback(CXOpenEntry &entry) {
    if (entry.pushback.state == PUSHBACK_BYTE) {
        CXStream *stream = fileStream(entry);
        if (isRegularFile(stream)) osStreamSkip(stream, -1);
    }
    entry.pushback = CXPushback{};
}

double monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace fileio

using namespace fileio;

namespace {

const CXTextSpan cantOpen("Can't open that file.");

// The kind word of the open/close table that the current token is, or 0.
int32_t kindOfToken(const CXScriptPoint &point) {
    const CXKeywordEntry *entry = nullptr;
    return point.lookupKeyword(KT_OPEN_KIND, entry) == PS_NORMAL ? int32_t(entry->code) : 0;
}

// Opens a file for a script.  Not memory-mapped (another writer cutting the
// file would end the engine with SIGBUS), and opened without waiting, so
// that a FIFO without a writer or a device that is not ready cannot hang the
// engine; a write-only FIFO without a reader fails at once.  Directories are
// refused.  A missing file is created in the writing modes.
CXStream *openScriptFile(const char *path, OpenMode mode) {
    int flags = O_RDONLY;
    const char *streamMode = "r";
    switch (mode) {
    case OM_APPEND:
        flags = O_WRONLY | O_CREAT | O_APPEND;
        streamMode = "a";
        break;
    case OM_WRITE:
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        streamMode = "w";
        break;
    case OM_UPDATE:
        flags = O_RDWR;
        streamMode = "r+";
        break;
    default:
        break;
    }
    int fd = osOpenDescriptor(path, flags | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 && errno == ENOENT && mode != OM_READ) {
        fd = osOpenDescriptor(path, O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY);
        streamMode = "w+";
    }
    if (fd < 0) return nullptr;
    struct stat status {};
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(fd);
        return nullptr;
    }
    // Regular files block on nothing; pipes and devices stay non-blocking
    // and are read and written in slices like a process.
    if (S_ISREG(status.st_mode)) {
        const int statusFlags = fcntl(fd, F_GETFL);
        if (statusFlags >= 0) fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK);
    }
    CXStream *stream = osStreamFromDescriptor(fd, streamMode);
    if (!stream) close(fd);
    return stream;
}

} // namespace

// ---------------------------------------------------------------------------
// open

CXOpen::~CXOpen() {
    delete name;
    delete message;
    delete stackForm;
}

// open ::= "open" [ "datagram" ] kind [ "to" ] expr [ "for" [ "text" | "binary" ] mode ]
//          [ "with" [ "message" ] expr ]  |  "open" "printing" [ "with" "dialog" ]  |  "open" go-form
int CXOpen::parse(CXScriptPoint &point) {
    recordPosition(point);
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(245, point);
    if (tokenIs(point, "datagram") || tokenIs(point, "datagrams")) {
        datagram = true;
        if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(245, point);
    }
    kind = kindOfToken(point);
    if (kind == RK_NONE) {
        // Not a resource: the rest reads as a go command (open stack Notes).
        point.backup();
        stackForm = new CXGo();
        ++errorSuppressCount;
        const int parsed = stackForm->parse(point);
        --errorSuppressCount;
        return parsed ? 1 : parseFailed(243, point);
    }
    if (kind == RK_PRINTING) {
        if (skipWord(point, "with")) {
            if (!skipWord(point, "dialog")) return parseFailed(240, point);
            withDialog = true;
        }
        return 1;
    }
    skipWord(point, "to");
    if (!point.parseExpression(false, true, name)) return parseFailed(242, point);
    if (skipWord(point, "for")) {
        const CXKeywordEntry *entry = nullptr;
        if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(244, point);
        if (point.lookupKeyword(KT_OPEN, entry) != PS_NORMAL) return parseFailed(241, point);
        if (entry->code == 6 || entry->code == 7) {
            text = entry->code == 6;
            if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(244, point);
            if (point.lookupKeyword(KT_OPEN, entry) != PS_NORMAL || entry->code > OM_UPDATE)
                return parseFailed(241, point);
        }
        mode = entry->code;
    }
    if (skipWord(point, "with")) {
        skipWord(point, "message");
        if (!point.parseExpression(false, true, message)) return parseFailed(240, point);
    }
    return 1;
}

ExecStatus CXOpen::exec(CXEvalContext &context) {
    if (stackForm) return stackForm->exec(context);
    osSetResult(CXTextSpan());
    if (secureMode) return execFailed(336, line, column);
    if (kind == RK_PRINTING) {
        // No print dialog exists: with dialog opens the job as without.
        if (printer) printer->beginPrinting();
        return ES_NORMAL;
    }
    std::string owned;
    if (!evaluateName(name, context, owned)) return execFailed(335, line, column);
    switch (kind) {
    case RK_FILE:
    case RK_DRIVER:
        return openFile(owned.c_str());
    case RK_PROCESS:
        return openProcess(spanOf(owned));
    case RK_SOCKET:
        return openSocket(context, owned);
    default:
        return ES_NORMAL;
    }
}

ExecStatus CXOpen::openFile(const char *path) {
    const CXTextSpan fileName(path);
    openFileClose(fileName);
    if (mode == OM_NEITHER) {
        osSetResult(cantOpen);
        return ES_NORMAL;
    }
    CXStream *stream = openScriptFile(path, OpenMode(mode));
    CXStream *readStream = mode == OM_READ || mode == OM_UPDATE ? stream : nullptr;
    CXStream *writeStream = mode == OM_READ ? nullptr : stream;
    if (!stream || !openFileAdd(fileName, OpenMode(mode), readStream, writeStream, text ? 1 : 0)) {
        osStreamClose(stream);
        osSetResult(cantOpen);
    }
    return ES_NORMAL;
}

ExecStatus CXOpen::openProcess(CXTextSpan commandLine) {
    uint16_t index = 0;
    // A process the script closed may linger in the table until it ends;
    // it no longer counts as open, and the new entry is found first.
    if (openProcessFind(commandLine, index) && openProcesses[index].mode != OM_NEITHER) {
        osSetResult(CXTextSpan("Process is already open."));
        return ES_NORMAL;
    }
    if (osProcessStart(commandLine, nullptr, OpenMode(mode)) && openProcessFind(commandLine, index))
        openProcesses[index].textFlag = text ? 1 : 0;
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// close

CXClose::~CXClose() {
    delete name;
    delete stack;
}

// close ::= "close" kind expr  |  "close" "printing"  |  "close" chunk
int CXClose::parse(CXScriptPoint &point) {
    recordPosition(point);
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(48, point);
    kind = kindOfToken(point);
    if (kind == RK_PRINTING) return 1;
    if (kind == RK_NONE) {
        kind = RK_STACK;
        point.backup();
        stack = new CXChunk(false);
        return stack->parse(point, false) ? 1 : parseFailed(46, point);
    }
    return point.parseExpression(false, true, name) ? 1 : parseFailed(47, point);
}

ExecStatus CXClose::exec(CXEvalContext &context) {
    if (kind == RK_PRINTING) {
        // The printer has recorded why its command failed.
        if (printer && !printer->endPrinting(true)) return ES_ERROR;
        return ES_NORMAL;
    }
    if (kind == RK_STACK) return closeStack(context);
    std::string owned;
    if (!evaluateName(name, context, owned)) return execFailed(101, line, column);
    const CXTextSpan resource = spanOf(owned);
    uint16_t index = 0;
    switch (kind) {
    case RK_FILE:
    case RK_DRIVER:
        osSetResult(openFileClose(resource) ? CXTextSpan() : CXTextSpan("File is not open."));
        break;
    case RK_PROCESS:
        if (openProcessFind(resource, index)) {
            osProcessClose(index);
            osSetResult(CXTextSpan());
        } else {
            osSetResult(CXTextSpan("Process is not open."));
        }
        break;
    case RK_SOCKET:
        socketCommandClose(resource);
        break;
    default:
        break;
    }
    return ES_NORMAL;
}

ExecStatus CXClose::closeStack(CXEvalContext &context) {
    CXObject *found = nullptr;
    uint32_t cardId = 0;
    if (!stack->getObject(context, found, cardId, true) || found->getType() != CT_STACK)
        return execFailed(102, line, column);
    CXStack *target = static_cast<CXStack *>(found);
    target->close();
    target->checkDestroy();
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// seek

CXSeek::~CXSeek() {
    delete position;
    delete file;
}

// seek ::= "seek" ( "to" | "rel" | "relative" | "from" ) expr "in" "file" expr
int CXSeek::parse(CXScriptPoint &point) {
    recordPosition(point);
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(340, point);
    if (tokenIs(point, "rel") || tokenIs(point, "relative") || tokenIs(point, "from"))
        relative = true;
    else if (!tokenIs(point, "to"))
        return parseFailed(335, point);
    if (!point.parseExpression(false, true, position)) return parseFailed(338, point);
    if (point.nextToken(tokenClass) != PS_NORMAL || !tokenIs(point, "in")) return parseFailed(339, point);
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(341, point);
    if (!tokenIs(point, "file")) return parseFailed(337, point);
    return point.parseExpression(false, true, file) ? 1 : parseFailed(336, point);
}

ExecStatus CXSeek::exec(CXEvalContext &context) {
    std::string fileName;
    if (!evaluateName(file, context, fileName)) return execFailed(480, line, column);
    const CXTextSpan resource = spanOf(fileName);
    const CXOpenEntry *opened = findFile(resource);
    if (!opened || !fileStream(*opened)) return execFailed(482, line, column, resource);

    CXEvalContext place(context);
    bool atEnd = false;
    int64_t offset = 0;
    bool valid = position->eval(place) && readPosition(place, atEnd, offset);
    const CXTextSpan placeText = place.kind == VK_ARRAY ? CXTextSpan() : valueText(place);
    // The position's evaluation may have run a handler that closed the file.
    CXOpenEntry *entry = findFile(resource);
    if (!entry) return execFailed(482, line, column, resource);
    if (valid) {
        settlePushback(*entry);
        CXStream *stream = fileStream(*entry);
        StreamStatus status = atEnd      ? osStreamSeekFromEnd(stream, 0)
                              : relative ? osStreamSkip(stream, offset)
                              : offset < 0 ? osStreamSeekFromEnd(stream, offset)
                                           : osStreamSeek(stream, offset);
        stream->flags |= STREAM_POSITIONED;
        valid = status == IO_NORMAL;
    }
    return valid ? ES_NORMAL : execFailed(481, line, column, placeText);
}
