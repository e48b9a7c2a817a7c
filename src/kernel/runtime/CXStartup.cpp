// The initialiser and shutdown, and the process-wide objects they make.
#include "CXStartup.h"

#include "CXAudioClip.h"
#include "CXButton.h"
#include "CXCard.h"
#include "CXCardHistory.h"
#include "CXClipStore.h"
#include "CXDispatch.h"
#include "CXEPS.h"
#include "CXErrorLog.h"
#include "CXField.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXGraphic.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXMemory.h"
#include "CXOsFiles.h"
#include "CXOsProcess.h"
#include "CXNames.h"
#include "CXPixmapCache.h"
#include "CXPlayer.h"
#include "CXPrinterDC.h"
#include "CXRandom.h"
#include "CXScreenDC.h"
#include "CXScrollbar.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXTooltip.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"
#include "CXVarCell.h"
#include "CXVideoClip.h"

#include <cstring>

// Builds the process-wide objects in dependency order, opens the first stacks and later takes the
// process down again. initialize settles the host facts, names and command line first, then makes
// the logs, templates and list holders, and only then lets the dispatcher open a stack, because
// that open can run scripts that use them all. shutdown closes the stacks while sound, child
// processes and the display still exist. The embedding entries store hooks in globals that other
// modules read.
const CXExternalEntry *externalsTable = nullptr;
std::vector<const char *> startupStackNames;
uint32_t argumentGlobalCount = 0;

const char *displayName = nullptr;
const char *startupGeometry = nullptr;
int32_t scriptInputFd = -1;
bool noPixmaps = false;
bool noSharedMemory = false;
bool sharedMemoryRequested = false;
bool pointerFocus = false;
uint32_t visualId = 0;

CXPrinterDC *printer = nullptr;
CXPixmapCache *pixmapCache = nullptr;

CXStack *templateStack = nullptr;
CXAudioClip *templateAudioClip = nullptr;
CXVideoClip *templateVideoClip = nullptr;
CXGroup *templateGroup = nullptr;
CXCard *templateCard = nullptr;
CXButton *templateButton = nullptr;
CXGraphic *templateGraphic = nullptr;
CXScrollbar *templateScrollbar = nullptr;
CXPlayer *templatePlayer = nullptr;
CXImage *templateImage = nullptr;
CXField *templateField = nullptr;
// Not made with the other templates: initialize fills it after the start-up stacks have opened, if
// it is still null.
CXEPS *templateEps = nullptr;
CXTooltip *tooltipWindow = nullptr;

CXClipStore *clipboard = nullptr;
CXUndoLog *undoLog = nullptr;
CXSelection *selection = nullptr;
CXStackRing *openStacks = nullptr;
CXStackRing *stacksToDestroy = nullptr;
CXCardHistory *recentCards = nullptr;
CXCardHistory *pushedCards = nullptr;
CXObject *objectsToDelete = nullptr;

char *videoClipPlayer = nullptr;
char *fileType = nullptr;
char *stackFileType = nullptr;
char *serialControlString = nullptr;

uint16_t iconifiedStackCount = 0;
void (*idleCallback)() = nullptr;
CXSelectHook selectHook = nullptr;

namespace {

// The caller owns the copy, which comes from new[] and so must be freed with delete[]. The text
// must not be null.
char *copyText(const char *text) {
    size_t length = std::strlen(text) + 1;
    char *copy = new char[length];
    std::memcpy(copy, text, length);
    return copy;
}

void makeTemplates() {
    templateStack = new CXStack;
    templateAudioClip = new CXAudioClip;
    templateAudioClip->probeAudioDevice();
    templateVideoClip = new CXVideoClip;
    templateGroup = new CXGroup;
    templateCard = new CXCard;
    templateButton = new CXButton;
    // The menu bar's update rebuilds the menus of its buttons.
    rebuildMenubarMenus = CXButton::rebuildMenusOf;
    templateGraphic = new CXGraphic;
    templateScrollbar = new CXScrollbar;
    templatePlayer = new CXPlayer;
    templateImage = new CXImage;
    templateField = new CXField;
    tooltipWindow = new CXTooltip;
}

void makeListHolders() {
    clipboard = new CXClipStore;
    undoLog = new CXUndoLog;
    selection = new CXSelection;
    openStacks = new CXStackRing;
    stacksToDestroy = new CXStackRing;
    recentCards = new CXCardHistory;
    pushedCards = new CXCardHistory;
}

void makePropertyDefaults() {
    shellCommand = "/bin/sh";
    videoClipPlayer = copyText("xanim");
    fileType = copyText("ttxtTEXT");
    stackFileType = copyText("CVNXCSTK");
    serialControlString = copyText("baud=9600 parity=N data=8 stop=1");
}

// Reads and opens the stacks queued after the start stack; those that do
// not load are passed over.  Then the queue goes.
void openQueuedStacks() {
    // Slot 0 is skipped because it is already dealt with: it holds the start stack, or in a
    // standalone the program's own path. With "a.cx b.cx" queued in development, a.cx went to
    // openStartupStack and only b.cx is opened here.
    for (size_t i = 1; i < startupStackNames.size(); ++i) {
        CXStack *stack = nullptr;
        if (dispatcher->loadStackFile(startupStackNames[i], stack) == 0 && stack) stack->open();
    }
    // Swapping with an empty temporary releases the storage too, which clear() need not do.
    std::vector<const char *>().swap(startupStackNames);
    execErrors->clear();
}

// Where SIGUSR1 and SIGUSR2 arrive as "signal": asked at each delivery, so a
// handler that changes the default stack or its card moves the next one.
CXObject *currentCardOfDefaultStack() { return defaultStack ? defaultStack->getCurrentCard() : nullptr; }

}  // namespace

// Looks at the first byte in memory of a 16-bit 1: a little-endian host stores 01 00 and gives
// true, a big-endian one stores 00 01 and gives false.
bool hostByteSwapNeeded() {
    const uint16_t probe = 1;
    uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

bool initialize(int argc, char **argv, char **envp, const CXExternalEntry *externals, void *) {
    // Taken on entry, so that the recursion guard measures from a frame outside the scripts
    // start-up runs.
    recursionBase = static_cast<const char *>(__builtin_frame_address(0));
    byteSwap = hostByteSwapNeeded();
    externalsTable = externals;

    trueSpan = CXTextSpan(nameText(NE_TRUE));
    falseSpan = CXTextSpan(nameText(NE_FALSE));
    emptySpan = CXTextSpan(nameText(NE_EMPTY));

    memMakeReserves();
    // A process started with an empty argument vector still needs a name
    // for its messages.
    programPath = argc > 0 && argv[0] ? argv[0] : "cx";
    // Comes before the command line is parsed, so the program's path takes the first argument
    // global and the first queue slot, which openQueuedStacks relies on.
    if (isStandalone()) addArgumentGlobal(programPath);
    if (!parseCommandLine(argc, argv)) return false;

    osStartup();
    buildQuarterCircleTable();
    randomSeedAtStartup();

    printer = new CXPrinterDC;
    pixmapCache = new CXPixmapCache;
    // Both logs must exist before a stack loads; openQueuedStacks clears execErrors without
    // testing it.
    parseErrors = new CXErrorLog;
    execErrors = new CXErrorLog;
    createSpecialVariables();
    makeEnvironmentGlobals(envp);
    makeTemplates();
    makeListHolders();
    CXStack::installCursorHooks();
    CXImage::installPaintHooks();
    makePropertyDefaults();
    dispatcher = new CXDispatch;
    signalTarget = currentCardOfDefaultStack;

    // Null makes the development open fall back to its home stack. A standalone opens its own
    // appended stack and takes no start name.
    const char *startName = !isStandalone() && !startupStackNames.empty() ? startupStackNames[0] : nullptr;
    // Scripts can run from this call on, so whatever they may reach has to be made above it. A
    // failure returns at once and leaves the objects made so far in place.
    if (dispatcher->openStartupStack(startName, startupGeometry) != 0) return false;
    openQueuedStacks();
    if (!templateEps) templateEps = new CXEPS;
    // A run without a user interface can arrive here with no display device.
    if (screen) {
        screen->handleExposures();
        screen->setStatus("ready");
    }
    return true;
}

int32_t shutdown() {
    // The movie players quit before their stacks close, and their temporary
    // files go with them.
    stopAllPlayers();
    // The pointers are tested because they are still null when initialize returned before making
    // them.
    if (openStacks) openStacks->closeAll();
    if (selection) selection->clear(false);
    if (screen) screen->setStatus("done");
    soundStop();
    // Set only after closeAll, so that the closing stacks could still send their messages; nothing
    // later in the shutdown should start a handler.
    lockMessages = true;
    osRestoreSignals();
    osKillChildProcesses();
    delete printer;
    printer = nullptr;
    // Their pixmaps go before the display does.
    CXButton::freeRadioImages();
    if (screen) screen->closeDisplay(true);
    // Read last, so an exit code set by a handler that ran during the closing still counts.
    return exitCode;
}

void embedSetIdleCallback(void (*callback)()) { idleCallback = callback; }
void embedSetIdleRate(uint32_t milliseconds) { idleRate = milliseconds; }
void embedSetSelectHook(CXSelectHook hook) { selectHook = hook; }

void embedSetEventFilter(bool (*filter)(const union _XEvent &event)) {
    // The static copy serves displays made later and the call below the present one. The cast
    // gives null both when there is no screen and when the device is the plain one without a
    // window system, and then only the copy is kept.
    CXScreenDC::embeddedFilter = filter;
    if (auto *display = dynamic_cast<CXScreenDC *>(screen)) display->setEventFilter(filter);
}

void embedSetEventCallback(void (*callback)(const union _XEvent &event)) {
    CXScreenDC::embeddedCallback = callback;
    if (auto *display = dynamic_cast<CXScreenDC *>(screen)) display->setEventCallback(callback);
}
