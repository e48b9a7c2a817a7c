// Definitions of the process-wide globals, with their start-up values.
#include "CXGlobals.h"

// Gives the shared state its storage and first values. Each initialiser is a constant, so the
// values stand before any constructor or other run-time initialiser in the program runs; start-up
// then replaces some of them, such as programPath and byteSwap.
const char *programPath = "cx";
bool noUiMode = false;
uint32_t watchWindow = 0;
bool secureMode = false;
bool quitRequested = false;
int32_t exitCode = 0;
const char *recursionBase = nullptr;
bool byteSwap = true;

volatile sig_atomic_t abortPending = 0;
bool interruptPending = false;

// From here to exitToTop the values equal the idle ones that lockStateReset puts back, so a change
// to one belongs in both places.
uint16_t lockScreenCount = 0;
uint16_t errorSuppressCount = 0;
bool cursorBusy = false;
bool lockErrorDialogs = false;
bool lockMessages = false;
bool lockMoves = false;
bool lockRecent = false;
uint16_t dragSpeed = 0;
CXCard *dynamicPathCard = nullptr;
bool exitToTop = false;
bool traceActive = false;
bool explicitVariables = false;

uint32_t idleRate = 200;
uint32_t socketTimeoutInterval = 10000;
uint32_t syncRate = 9;
uint32_t moveSpeed = 200;

int32_t blockingReadFd = -1;

CXDispatch *dispatcher = nullptr;
CXUIDC *screen = nullptr;
CXStack *defaultStack = nullptr;
CXStack *savedDefaultStack = nullptr;
CXErrorLog *parseErrors = nullptr;
CXErrorLog *execErrors = nullptr;
CXObject *errorObject = nullptr;

uint32_t currentTool = 1;
uint32_t previousTool = 1;

uint16_t modifierState = 0;
int16_t mouseX = 0;
int16_t mouseY = 0;
uint16_t buttonState = 0;
int16_t clickX = 0;
int16_t clickY = 0;
uint32_t lastPressTime = 0;
uint32_t eventTime = 0;
bool emacsKeyBindings = false;
bool showInvisibles = false;

CXStack *popupMenuStack = nullptr;
uint8_t menuDepth = 0;
CXObject *menuObject = nullptr;

CXObject *selectedField = nullptr;
CXObject *clickField = nullptr;
CXStack *clickStack = nullptr;
CXImage *selectionImage = nullptr;
