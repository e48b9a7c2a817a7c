// The dispatcher's main stacks and the stack file entry points.
#include "CXDispatch.h"

#include "CXGlobals.h"
#include "CXStack.h"
#include "CXStartup_standins.h"
#include "CXStream.h"

#include <cstdlib>
#include <cstring>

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
    if (unlink) removeStack(stack);
    if (savedDefaultStack == stack) savedDefaultStack = mainStacks;
    if (defaultStack == stack) defaultStack = savedDefaultStack;
    bool wasLocked = lockMessages;
    lockMessages = true;
    delete stack;
    lockMessages = wasLocked;
}

int CXDispatch::loadStackFile(const char *name, CXStack *&stack) {
    stack = nullptr;
    if (!name || !*name) return 2;
    CXStream *stream = osStreamOpen(name, "r", true, false, 0);
    if (!stream) return 2;
    int status = readStackFile(name, name, stream, stack);
    osStreamClose(stream);
    return status;
}

int CXDispatch::readStackFile(const char *, const char *, CXStream *, CXStack *&stack) {
    stack = nullptr;
    return 2;
}

bool CXDispatch::openFromPathList(const char *name, const char *variable, uint32_t offset, std::string &path,
                                  CXStream *&stream) {
    stream = nullptr;
    const char *list = std::getenv(variable);
    if (!list || !name || !*name) return false;
    while (*list) {
        const char *end = std::strchr(list, ':');
        size_t length = end ? size_t(end - list) : std::strlen(list);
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
