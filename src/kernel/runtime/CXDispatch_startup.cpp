// The start-up open of the dispatcher: the development stacks, or the stack
// appended to a standalone executable.
#include "CXDispatch.h"

#include "CXDebugHooks.h"
#include "CXGlobals.h"
#include "CXImage.h"
#include "CXNames.h"
#include "CXOsFiles.h"
#include "CXScreenDC.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXUIDC.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Holds programPath when the executable was found along PATH.
std::string foundProgramPath;

// The device the start-up shows its status through: the plain interface
// without a user interface, else the X11 display.
CXUIDC *newDisplayDevice() {
    if (noUiMode) return new CXUIDC;
    return newScreenDevice();
}

// The offset of the appended stack file: the seven marker characters after
// "ZYZYZYZY", which must all be decimal digits.
bool markerOffset(uint32_t &offset) {
    offset = 0;
    for (uint32_t i = 8; i < standaloneMarkerLength; ++i) {
        char c = standaloneMarker[i];
        if (c < '0' || c > '9') return false;
        offset = offset * 10 + uint32_t(c - '0');
    }
    return true;
}

void reportReadError() { std::fprintf(stderr, "%s: Error reading file %s\n", programPath, programPath); }

}  // namespace

void CXDispatch::fillStartDirectories() {
    startDirectory = osGetCurrentDirectory().value_or("");
    const char *slash = std::strrchr(programPath, '/');
    programDirectory.assign(programPath, slash ? size_t(slash - programPath) : 0);
}

int CXDispatch::openStartupStack(const char *startName, const char *geometry) {
    fillStartDirectories();
    // Values put into msg reach the message box (standard output without a
    // user interface) from the first script on.
    installScriptHooks();
    if (isStandalone()) return openStandaloneStack();
    return openDevelopmentStack(startName, geometry);
}

int CXDispatch::openDevelopmentStack(const char *startName, const char *geometry) {
    const char *name = startName ? startName : "cxhome.cx";
    CXStack *stack = nullptr;
    int status = loadStackFile(name, stack);
    if (status == 0) return finishDevelopmentOpen(stack, name, geometry);
    if (watchWindow != 0) {
        // The watching program learns of the failure through the status.
        if (!screen) {
            screen = newDisplayDevice();
            if (!screen->openDisplay()) {
                delete screen;
                screen = nullptr;
                return 2;
            }
        }
        screen->setStatus("startup");
        delete screen;
        screen = nullptr;
    }
    std::fprintf(stderr, "%s: Can't load stack or script %s\n", programPath, name);
    return status;
}

// The development open after the start stack has loaded: the tools stack,
// the default stack and its "startUp", and the start stack's window.
int CXDispatch::finishDevelopmentOpen(CXStack *stack, const char *startName, const char *geometry) {
    if (noUiMode) {
        // A script file made itself the default stack; a stack file loaded
        // becomes it here, as with a display, so that "startUp" reaches it.
        const bool scriptFile = defaultStack != nullptr;
        if (!defaultStack) defaultStack = savedDefaultStack = stack ? stack : mainStacks;
        if (!defaultStack) return 2;
        defaultStack->sendMessage("startUp");
        if (!scriptFile && stack && watchWindow == 0) stack->openWithMessages();
        return 0;
    }
    if (std::strcmp(startName, "cxtools.cx") != 0) {
        CXStack *tools = nullptr;
        if (loadStackFile("cxtools.cx", tools) != 0) loadStackFile("cxmini.cx", tools);
    }
    defaultStack = savedDefaultStack = mainStacks;
    if (defaultStack) defaultStack->sendMessage("startUp");
    if (stack && geometry) stack->setGeometry(geometry);
    if (screen) screen->resetCursors();
    if (stack && watchWindow == 0) stack->openWithMessages();
    if (templateImage) templateImage->initBrushShapes();
    return 0;
}

CXStream *CXDispatch::openOwnExecutable(uint32_t offset, std::string &path) {
    char linked[PATH_MAX];
    if (CXStream *stream = osStreamOpen("/proc/self/exe", "r", true, false, offset)) {
        ssize_t n = readlink("/proc/self/exe", linked, sizeof linked - 1);
        path = n > 0 ? std::string(linked, size_t(n)) : std::string("/proc/self/exe");
        return stream;
    }
    // A bare program name was found along PATH by whoever started us; trying
    // it in the current directory could pick up a stranger's file.
    if (std::strchr(programPath, '/')) {
        if (CXStream *stream = osStreamOpen(programPath, "r", true, false, offset)) {
            path = programPath;
            return stream;
        }
    }
    const char *slash = std::strrchr(programPath, '/');
    CXStream *stream = nullptr;
    if (openFromPathList(slash ? slash + 1 : programPath, "PATH", offset, path, stream)) {
        foundProgramPath = path;
        programPath = foundProgramPath.c_str();
        return stream;
    }
    return nullptr;
}

int CXDispatch::openStandaloneStack() {
    screen = newScreenDevice();
    if (!screen->openDisplay()) {
        delete screen;
        screen = nullptr;
        return 2;
    }
    uint32_t offset = 0;
    if (!markerOffset(offset)) {
        reportReadError();
        return 2;
    }
    std::string path;
    errno = 0;
    CXStream *stream = openOwnExecutable(offset + 255, path);
    if (!stream) {
        std::fprintf(stderr, "%s: Can't open file %s, error was %d\n", programPath, programPath, errno);
        return 2;
    }
    if (readAppendedStack(stream, path) != 0) return 2;
    CXStack *stack = defaultStack;
    if (!stack) return 2;
    stack->sendMessage("startUp");
    stack->allocateColorsForSubstacks();
    screen->resetCursors();
    if (templateImage) templateImage->initBrushShapes();
    if (watchWindow == 0) stack->openWithMessages();
    return 0;
}
