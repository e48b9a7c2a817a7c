// Process-wide state that many modules read and write.  Each module keeps
// the globals that only it uses in its own files; the ones here cross module
// boundaries.  All live for the whole process.
#pragma once

#include <csignal>
#include <cstdint>

class CXCard;
class CXDispatch;
class CXErrorLog;
class CXImage;
class CXObject;
class CXStack;
class CXUIDC;

// Keeps a shared global's value for the life of a scope and puts it back on
// every way out: the globals that one read or write swaps for its own (the
// scramble key, the file type, the character-set mode).  The two-argument
// form also sets the value the scope runs with.
template <class T>
class CXScopedGlobal {
public:
    explicit CXScopedGlobal(T &global) : global(global), saved(global) {}
    CXScopedGlobal(T &global, T value) : global(global), saved(global) { global = value; }
    ~CXScopedGlobal() { global = saved; }
    CXScopedGlobal(const CXScopedGlobal &) = delete;
    CXScopedGlobal &operator=(const CXScopedGlobal &) = delete;

private:
    T &global;
    T saved;
};

// Command line and start-up.
extern const char *programPath;   // argv[0]; leads every start-up message
extern bool noUiMode;             // -u: no graphical user interface
extern uint32_t watchWindow;      // -w: window reported to and watched (0: none)
extern bool secureMode;           // -f, CXNOFILES or the secureMode property
extern bool quitRequested;        // ends the main loop
extern int32_t exitCode;          // process exit status, set by quit
extern const char *recursionBase; // machine-stack position the recursion guard measures from
extern bool byteSwap;             // stored numbers are big-endian, the host is not

// Set when memory ran out or the user asked to abort: running scripts stop
// at their next check and stream reads fail.  Written by the signal handlers,
// hence a sig_atomic_t; read and set it as a bool (0 or 1).
extern volatile sig_atomic_t abortPending;
// Set (by the interrupt key) when a running script is to be interrupted.
extern bool interruptPending;

// The per-message locks, saved and restored around every timer message.
extern uint16_t lockScreenCount;
extern uint16_t errorSuppressCount; // while above 0 both error logs drop additions
extern bool cursorBusy;
extern bool lockErrorDialogs;
extern bool lockMessages;
extern bool lockMoves;
extern bool lockRecent;
extern uint16_t dragSpeed;
extern CXCard *dynamicPathCard;
extern bool exitToTop;
// Set while a handler of the stack the script debugger traces runs:
// statements and assignments then call the debugger hooks.
extern bool traceActive;
// Set by the explicitVariables property: an undeclared name in a script is
// a parse error instead of a new local variable.
extern bool explicitVariables;

// Timing settings, in milliseconds.
extern uint32_t idleRate;              // 200
extern uint32_t socketTimeoutInterval; // 10000
extern uint32_t syncRate;              // 9
extern uint32_t moveSpeed;             // 200 (pixels per second for move)

// Descriptor of a process or file read that a script or the shell is blocked
// on, so that every wait also watches it; -1 when none.
extern int32_t blockingReadFd;

// The object world.
extern CXDispatch *dispatcher;
extern CXUIDC *screen;
extern CXStack *defaultStack;
extern CXStack *savedDefaultStack;
extern CXErrorLog *parseErrors;
extern CXErrorLog *execErrors;
extern CXObject *errorObject; // first object whose handler failed; cleared with execErrors

// Tool numbers: positions 1 to 25 of the tool names ("browse" is 1).
extern uint32_t currentTool;
extern uint32_t previousTool;

// Input state the dispatcher keeps from the last event: the modifier keys
// (MS_ bits) and the pointer in the window that has it.
extern uint16_t modifierState;
extern int16_t mouseX;
extern int16_t mouseY;
constexpr uint16_t MS_SHIFT = 1;
constexpr uint16_t MS_CONTROL = 2;
constexpr uint16_t MS_ALT = 4;
constexpr uint16_t MS_MOD2 = 8; // the next modifier
// The mouse buttons held (bit n-1 for button n, buttons 1 to 5), where the
// last click ended (in its window) and the server times of the last press
// that began a click and of the last input event dispatched.
extern uint16_t buttonState;
extern int16_t clickX;
extern int16_t clickY;
// Set while the drag command moves the pointer: controls and the paint
// tools take the moves as a drag.
extern bool scriptDragging;
extern uint32_t lastPressTime;
extern uint32_t eventTime;
extern bool emacsKeyBindings;
extern bool showInvisibles;

// The popup menu now showing, how many are nested, and the object whose
// menu is in use.
extern CXStack *popupMenuStack;
extern uint8_t menuDepth;
extern CXObject *menuObject;

// The field holding the text selection, and the image holding a floating
// paint selection; null when none.
extern CXObject *selectedField;
// The field of the last press of mouse button 1 in the browse tool, whose
// text the click queries read at the click location; null when none.
extern CXObject *clickField;
extern CXImage *selectionImage;

// The stack of the last mouse click; null until a window system reports one.
extern CXStack *clickStack;
