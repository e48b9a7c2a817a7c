// Start-up, main loop and shutdown of the engine, and the process-wide
// objects and settings they create: the command-line options, the special
// global variables, the template objects, the kernel's list holders and the
// property defaults.  Everything declared here lives for the whole process.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <sys/select.h>
#include <vector>

class CXAudioClip;
class CXButton;
class CXCard;
class CXCardHistory;
class CXClipStore;
class CXEPS;
class CXField;
class CXGraphic;
class CXGroup;
class CXImage;
class CXObject;
class CXPixmapCache;
class CXPlayer;
class CXPrinterDC;
class CXScrollbar;
class CXSelection;
class CXStack;
class CXStackRing;
class CXTooltip;
class CXUndoLog;
class CXVideoClip;
struct CXExternalEntry;
union _XEvent;

// --- Entry points ---

// All of start-up: command line, environment, the process-wide objects and
// the first stack, which may run its scripts.  False when the process must
// end; the reason is already printed to standard error.  The fifth argument
// is not used.
bool initialize(int argc, char **argv, char **envp, const CXExternalEntry *externals, void *unused);
// Waits for events and timers until quitting (or returns at once without a
// user interface); handlers run inside the waits.
void runMainLoop();
// Closes every stack (sending their messages), stops sound and child
// processes and closes the display; answers the process exit code.
int32_t shutdown();

// The main-loop bookkeeping after each wait: settles the locks, re-makes
// the memory reserves, deletes the objects and stacks queued for deletion,
// purges removed front and back scripts, turns signals into messages and
// restores the default stack.  Deletes objects and may send messages.
void mainLoopHousekeeping();

// Queues an object that no list holds any more for the main loop to delete,
// once no handler of it can be running.
void queueForDeletion(CXObject *object);

// Whether anything could still run a script without a window system: the
// script input is open, a process still runs, a socket is open or a URL loads, a
// script's delayed message is queued, or an object moves.  False without a
// display device, where nothing could wake a wait.
bool headlessWorkPending();

// True when stored (big-endian) numbers must be byte-swapped on this host.
bool hostByteSwapNeeded();

// Parses argv[1] on (start-up step 6); false after printing the failure.
bool parseCommandLine(int argc, char **argv);
// Prints the usage text to standard error.
void printUsage();
// Makes the next argument global "$<n>" with the text as value and queues
// the text as a stack to open.  The text must outlive start-up.
void addArgumentGlobal(const char *text);
// Makes a "$NAME" global for each environment entry whose name begins with
// an upper-case letter; CXNOFILES not beginning with '0' turns on secure mode.
void makeEnvironmentGlobals(char **envp);

// Embedding entries: each only stores what it is given.
void embedSetIdleCallback(void (*callback)());
void embedSetIdleRate(uint32_t milliseconds);
using CXSelectHook = int (*)(int, fd_set *, fd_set *, fd_set *, struct timeval *);
void embedSetSelectHook(CXSelectHook hook);
// The display's event filter and callback (CXScreenDC::setEventFilter and
// setEventCallback), for the display there is and any made later.
void embedSetEventFilter(bool (*filter)(const union _XEvent &event));
void embedSetEventCallback(void (*callback)(const union _XEvent &event));

// --- Process-wide state ---

extern const CXExternalEntry *externalsTable; // compiled-in externals (none)
extern std::vector<const char *> startupStackNames; // arguments queued as stacks
extern uint32_t argumentGlobalCount;           // argument globals made so far

// Options.
extern const char *displayName;      // -d
extern const char *startupGeometry;  // -g
extern int32_t scriptInputFd;        // -i (-1: none)
extern bool noPixmaps;               // -n
extern bool noSharedMemory;          // -s
extern bool sharedMemoryRequested;   // +s
extern bool pointerFocus;            // -p
extern uint32_t visualId;            // -v (0: default visual)

extern CXPrinterDC *printer;
extern CXPixmapCache *pixmapCache;

// The special global variables (resultVariable and its siblings) are
// declared with the variables, in CXVarCell.h.

// The template objects, default-constructed prototypes that creation copies.
extern CXStack *templateStack;
extern CXAudioClip *templateAudioClip;
extern CXVideoClip *templateVideoClip;
extern CXGroup *templateGroup;
extern CXCard *templateCard;
extern CXButton *templateButton;
extern CXGraphic *templateGraphic;
extern CXScrollbar *templateScrollbar;
extern CXPlayer *templatePlayer;
extern CXImage *templateImage;
extern CXField *templateField;
extern CXEPS *templateEps;
extern CXTooltip *tooltipWindow;

extern CXClipStore *clipboard;
extern CXUndoLog *undoLog;
extern CXSelection *selection;
extern CXStackRing *openStacks;
extern CXStackRing *stacksToDestroy;
extern CXCardHistory *recentCards;
extern CXCardHistory *pushedCards;
// Objects that scripts removed, deleted by the main loop (ring head).
extern CXObject *objectsToDelete;

// Global property defaults, each an owned text (shellCommand is kept with
// the shell service).
extern char *videoClipPlayer;
extern char *fileType;
extern char *stackFileType;
extern char *serialControlString;

extern uint16_t iconifiedStackCount;
extern void (*idleCallback)();
extern CXSelectHook selectHook; // called by the poll in place of select()
