// The dispatcher's main stacks and the stack file entry points.
#include "CXDispatch.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXOsServices.h"
#include "CXScriptCode.h"
#include "CXStack.h"
#include "CXStartup_standins.h"
#include "CXStream.h"
#include "CXUIDC.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

// Keeps the ring of main stacks, whose head is mainStacks, and deletes those still in it at the
// end. loadStackFile opens a file, readStackFile decides from its first bytes how to treat it, and
// readScriptFile makes a plain script the first main stack. handleMessage offers a message to the
// back scripts in turn, and openFromPathList tries a name in the directories an environment
// variable lists. The stack calls also share the globals defaultStack and savedDefaultStack, which
// have to move off a stack before it is deleted.
CXDispatch::~CXDispatch() {
    while (mainStacks) delete listRemove(mainStacks, mainStacks);
}

void CXDispatch::addStack(CXStack *stack) { listAppend(mainStacks, stack); }

void CXDispatch::removeStack(CXStack *stack) {
    if (isMainStack(stack)) listRemove(mainStacks, stack);
}

bool CXDispatch::isMainStack(const CXStack *stack) const {
    if (!mainStacks || !stack) return false;
    const CXStack *s = mainStacks;
    do {
        if (s == stack) return true;
        s = listNext(s);
    } while (s != mainStacks);
    return false;
}

void CXDispatch::destroyStack(CXStack *stack, bool unlink) {
    if (!stack) return;
    // Unlinking comes first so that mainStacks no longer names this stack when it serves as the
    // replacement. savedDefaultStack is then mended before defaultStack, which copies it.
    if (unlink) removeStack(stack);
    if (savedDefaultStack == stack) savedDefaultStack = mainStacks;
    if (defaultStack == stack) defaultStack = savedDefaultStack;
    bool wasLocked = lockMessages;
    // Messages stay locked during the delete; the old state is put back after it, so an outer lock
    // still holds.
    lockMessages = true;
    delete stack;
    lockMessages = wasLocked;
}

int CXDispatch::loadStackFile(const char *name, CXStack *&stack) {
    stack = nullptr;
    if (!name || !*name) return 2;
    CXStream *stream = osStreamOpen(name, "r", true, false, 0);
    if (!stream) return 2;
    // Status 0 means stack was set, 2 that the file could not be used; the stream is closed either
    // way.
    int status = readStackFile(name, name, stream, stack);
    osStreamClose(stream);
    return status;
}

namespace {

// The header of a stack file is this many bytes.
constexpr uint32_t headerLength = 255;

// Whether the header text (up to its first NUL) holds the stack marker, in
// any letter case.
bool hasStackMarker(const char *header) {
    static const char marker[] = "# corvenax ";
    const size_t markerLength = sizeof marker - 1;
    const size_t length = std::strlen(header);
    // The sum avoids length - markerLength, which would wrap for a header shorter than the marker.
    for (size_t i = 0; i + markerLength <= length; ++i)
        if (strncasecmp(header + i, marker, markerLength) == 0) return true;
    return false;
}

}  // namespace

int CXDispatch::readStackFile(const char *, const char *, CXStream *stream, CXStack *&stack) {
    stack = nullptr;
    char header[headerLength + 1] = {};
    uint32_t count = headerLength;
    if (streamRead(header, 1, count, stream) == IO_ERROR) count = 0;
    if (count < headerLength || !hasStackMarker(header)) {
        // The header read has used up the start of the file, so a script must be read again from
        // 0. Files under 255 bytes come this way too.
        if (osStreamSeek(stream, 0) != IO_NORMAL) return 2;
        if (mainStacks) {
            // HyperCard stacks are imported here once the importer exists.
            osSetResult("file is not a stack");
            return 2;
        }
        return readScriptFile(stream, stack);
    }
    // The stack record reader comes with the stack data model.
    return 2;
}

// The first file at start-up is a script: it becomes the script of an empty
// first main stack, compiled at once.  Prints why it cannot run.
int CXDispatch::readScriptFile(CXStream *stream, CXStack *&stack) {
    noUiMode = true;
    if (!screen) screen = new CXUIDC;
    CXStack *scriptStack = new CXStack;
    scriptStack->setOwner(this);
    addStack(scriptStack);
    // The stack is in the ring and is the default before its script is read, and stays so when
    // reading or compiling fails; the stack argument is then null.
    defaultStack = savedDefaultStack = scriptStack;

    std::string text;
    if (streamReadToEnd(stream, text) != IO_NORMAL) return 2;
    text.push_back('\n');
    if (!scriptStack->loadScriptFile(std::move(text))) {
        // Script code present after a failure means the text compiled but has no handlers;
        // otherwise the parse error's position is printed.
        if (scriptStack->getScriptCode()) {
            std::fprintf(stderr, "%s: Script has no handlers\n", programPath);
        } else {
            uint16_t line = 0, column = 0;
            if (parseErrors) parseErrors->getFirstPosition(line, column);
            std::fprintf(stderr, "%s: Script parsing error at line %d, column %d\n", programPath, int(line),
                         int(column));
        }
        return 2;
    }
    stack = scriptStack;
    return 0;
}

ExecStatus CXDispatch::handleMessage(uint16_t kind, CXTextSpan message, CXArgNode *parameters, bool, bool) {
    if (!(errorDialogStack && defaultStack == errorDialogStack) && recursionTooDeep(mainStacks)) return ES_ERROR;
    if (!backScripts) return ES_NOT_HANDLED;
    CXObjectList *entry = backScripts;
    do {
        // Entries marked removed are still linked, so the walk steps past them. A pass goes on to
        // the next entry like not handled; another status, such as an error, ends the walk.
        if (!entry->removed && entry->object) {
            const ExecStatus status = entry->object->handleMessage(kind, message, parameters, false, false);
            if (status != ES_NOT_HANDLED && status != ES_PASS) return status;
        }
        entry = listNext(entry);
    } while (entry != backScripts);
    // The compiled-in externals would be searched here; this program has none.
    return ES_NOT_HANDLED;
}

bool CXDispatch::openFromPathList(const char *name, const char *variable, uint32_t offset, std::string &path,
                                  CXStream *&stream) {
    stream = nullptr;
    const char *list = std::getenv(variable);
    if (!list || !name || !*name) return false;
    while (*list) {
        const char *end = std::strchr(list, ':');
        size_t length = end ? size_t(end - list) : std::strlen(list);
        // For the list /a::/b and the name x this tries /a/x, skips the empty part, then tries
        // /b/x; path keeps the one that opened.
        if (length > 0) {
            path.assign(list, length);
            path += '/';
            path += name;
            stream = osStreamOpen(path.c_str(), "r", true, false, offset);
            if (stream) return true;
        }
        if (!end) break;
        list = end + 1;
    }
    path.clear();
    return false;
}
