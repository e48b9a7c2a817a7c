// Global properties of the engine itself: the locks, the cursor, rates and
// delays, the default stack, tracing, the shell and file settings, the
// error logs, the look and feel, the tool, the network proxies and the
// settings kept for modules still to come.
#include "CXGlobalProperties.h"

#include "CXAudioClip.h"
#include "CXButton.h"
#include "CXControl.h"
#include "CXDateTime.h"
#include "CXDebugHooks.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXGlobalProperties_internal.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXLock.h"
#include "CXLockState.h"
#include "CXObjectList.h"
#include "CXOsFiles.h"
#include "CXOsServices.h"
#include "CXRandom.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <cstring>
#include <string>

// The defaults that scripts read until they set something. setCount16 raises blinkRate and
// repeatRate to at least 1 only when a script sets them, so a changed default or a direct
// assignment has to keep to that floor itself.
uint16_t blinkRate = 600;
uint16_t repeatRate = 50;
uint16_t repeatDelay = 250;
uint16_t typingRate = 100;
uint16_t effectRate = 2000;
uint16_t doubleClickInterval = 250;
uint16_t doubleClickDelta = 4;
uint16_t extendKey = 5;
uint16_t traceDelay = 500;
uint16_t tooltipDelay = 500;
uint16_t userLevel = 8;
uint16_t soundChannel = 0;

// Read and written through getFlag and setFlag, which take only the texts true and false; other
// values fail with error 419 and leave the flag as it was.
bool privateColors = false;
bool longWindowTitles = false;
bool blindTyping = true;
bool powerKeys = true;
bool navigationArrows = true;
bool textArrows = true;
bool lowResolutionTimers = false;
bool raiseMenus = false;
bool activatePalettes = true;
bool systemModals = false;
bool hidePalettes = true;
bool proportionalThumbs = true;
bool bufferHiddenImages = false;
bool allowInterrupts = true;
bool systemFileSelector = true;
bool hideConsoleWindows = false;
bool showGroups = false;
bool userModify = true;

std::string hcImportStat;
std::string httpHeaders;
// An empty host means that no proxy is set, whatever the port holds; parseProxy fills both members
// together.
CXProxy ftpProxy;
CXProxy httpProxy;
// True reads as "intersect", false as "surround".
bool selectionIntersects = true;

// This and playDestinationExternal count only while there is no template audio clip; once it
// exists, both properties are read from it and written to it, and these two are left as they are.
uint16_t playLoudness = 100;
bool playDestinationExternal = false;

namespace {

// The value's text as a std::string (the context may be reused meanwhile).
std::string valueString(CXEvalContext &context) {
    const CXTextSpan text = valueText(context);
    // The empty literal covers a span without text, since std::string must not be built from a
    // null pointer.
    return std::string(text.text ? text.text : "", text.length);
}

// Comparing the lengths first rejects mere beginnings ("ext" against "external") and keeps the
// comparison within the span, which need not end in a NUL.
bool textIs(CXTextSpan text, const char *word) {
    const uint32_t n = uint32_t(std::strlen(word));
    return text.length == n && textEqualNoCase(text.text, word, n);
}

// A null object answers the empty text, so the tracing and menu bar properties can be read before
// anything is set.
int answerObjectName(CXEvalContext &context, const CXObject *object, PropertyCode code) {
    std::string name;
    if (object) object->getNameProperty(code, name);
    return answerText(context, name);
}

// The redraw goes through a hook that may be unset; then the new setting is kept and nothing is
// drawn here.
void redrawEveryStack() {
    if (lockDisplay.redrawAll) lockDisplay.redrawAll(true);
}

// --- The cursor

// The busy cursor turns through the eight cursors from 16 on, one step per
// setting of cursor 6.
constexpr uint32_t BUSY_CURSOR = 6;
// These bounds belong with the modulus in setCursor: eight steps from 16 end at 23. Changing one
// of the three means changing the others.
constexpr uint32_t FIRST_BUSY_CURSOR = 16;
constexpr uint32_t LAST_BUILTIN_CURSOR = 23;
// Offset of the next busy cursor, 0 to 7. It is not reset when another cursor is set, so the
// turning resumes where it stopped.
uint32_t busyCursorStep = 0;

// Cursor 0 stands for no cursor chosen and reads as empty. After a setting of 6 the answer is the
// number actually shown, 16 to 23, and not 6.
int getCursor(CXEvalContext &c, bool) {
    if (scriptCursor == 0) return getEmpty(c, false);
    return answerInteger(c, scriptCursor);
}

// Above the built-in numbers the cursor is an image of that id, looked for
// in the script's stack first, then everywhere.
int setCursor(CXEvalContext &c, uint16_t line, uint16_t column) {
    uint32_t value;
    if (!c.getUint4(value, line, column, 417)) return 0;
    if (value == BUSY_CURSOR) {
        // The number is taken before the step moves on: the first setting of 6 gives 16, the
        // eighth gives 23 and the ninth gives 16 again.
        value = FIRST_BUSY_CURSOR + busyCursorStep;
        busyCursorStep = (busyCursorStep + 1) % 8;
    } else if (value > LAST_BUILTIN_CURSOR) {
        // There may be neither a stack for the script nor a dispatcher, so both lookups are
        // guarded; an image in the script's stack wins over one with the same id elsewhere.
        CXStack *stack = scriptStack(c);
        CXObject *image = stack ? stack->findObjectById(CT_IMAGE, value) : nullptr;
        if (!image && dispatcher) image = dispatcher->findObjectById(CT_IMAGE, value);
        // Leaving here, before scriptCursor is written, keeps the previous cursor in force when
        // the id is unknown.
        if (!image) return execFailed(418, line, column);
        // The cast relies on both lookups having asked for CT_IMAGE only.
        static_cast<CXImage *>(image)->setAsCursor();
    }
    // For the busy cursor this stores the replaced number. It comes before the reset hook, which
    // is not handed the number.
    scriptCursor = value;
    if (lockDisplay.resetCursor) lockDisplay.resetCursor(nullptr, true);
    return 1;
}

// --- Locks

int setLockColormap(CXEvalContext &c, uint16_t line, uint16_t column) {
    // The flag is stored first because applyColormapLock is given no value; when the text is no
    // boolean, the display is not touched.
    if (!setFlag<&lockColormap>(c, line, column)) return 0;
    if (screen) screen->applyColormapLock();
    return 1;
}

int setLockCursor(CXEvalContext &c, uint16_t line, uint16_t column) {
    if (!setFlag<&lockCursor>(c, line, column)) return 0;
    // Only unlocking resets the cursor. While the lock is on, setCursor still records its number
    // in scriptCursor.
    if (!lockCursor && lockDisplay.resetCursor) lockDisplay.resetCursor(scriptStack(c), true);
    return 1;
}

int setLockErrorDialogs(CXEvalContext &c, uint16_t line, uint16_t column) {
    if (!setFlag<&lockErrorDialogs>(c, line, column)) return 0;
    // Remembers the object whose script made the setting, for true and false alike; a value that
    // is no boolean leaves the earlier object in place.
    errorDialogObject = c.object;
    return 1;
}

// The menu bar is updated on every successful setting, even when the flag already had that value.
int setLockMenus(CXEvalContext &c, uint16_t line, uint16_t column) {
    if (!setFlag<&lockMenus>(c, line, column)) return 0;
    if (screen) screen->updateMenubar();
    return 1;
}

// The lock is a count but reads as a boolean: after two settings to true and one to false, the
// count is 1 and the answer is still true.
int getLockScreen(CXEvalContext &c, bool) { return answerBoolean(c, lockScreenCount > 0); }

// Each true adds one lock and each false takes one away; the screen shows
// again, once, when the last lock goes.  Runs scripts (the redraw).
int setLockScreen(CXEvalContext &c, uint16_t line, uint16_t column) {
    bool lock;
    if (!valueBoolean(c, lock, line, column)) return 0;
    changeScreenLock(lock);
    // lockRecent follows the count, not the value just set: a false that takes the count from 2 to
    // 1 leaves it true. This overwrites whatever a script gave lockRecent through its own
    // property.
    lockRecent = lockScreenCount > 0;
    return 1;
}

// --- The default stack's properties

int getEditBackground(CXEvalContext &c, bool effective) {
    // Without a default stack, reading answers false, while setting is an error (416), as there is
    // nowhere to keep the value.
    if (!defaultStack) return getFalse(c, effective);
    return defaultStack->getProperty(0, P_EDITBACKGROUND, c, CXTextSpan(), effective);
}

int setEditBackground(CXEvalContext &c, uint16_t line, uint16_t column) {
    if (!defaultStack) return execFailed(416, line, column, valueText(c));
    // The new value stays in the context; the two empty spans carry nothing of it.
    return defaultStack->setProperty(0, P_EDITBACKGROUND, c, CXTextSpan(), CXTextSpan());
}

// Answers the stack's name property, and the empty text when there is no default stack.
int getDefaultStack(CXEvalContext &c, bool effective) {
    if (!defaultStack) return getEmpty(c, effective);
    return defaultStack->getProperty(0, P_NAME, c, CXTextSpan(), effective);
}

// Finding the stack may read a stack file.
int setDefaultStack(CXEvalContext &c, uint16_t line, uint16_t column) {
    // The name is copied out because the search can read a file and the error below still needs
    // the text.
    const std::string name = valueString(c);
    const CXTextSpan text(name.data(), uint32_t(name.size()));
    // The search starts from the current default stack; the dispatcher is asked only when there is
    // none.
    CXStack *found = defaultStack ? defaultStack->findStackByName(text)
                                  : (dispatcher ? dispatcher->findStackByName(text) : nullptr);
    if (!found) return execFailed(421, line, column, text);
    // Both pointers change together, and only after a stack was found; a failed search leaves both
    // alone.
    defaultStack = found;
    savedDefaultStack = found;
    return 1;
}

// --- Audio
// The template audio clip holds both settings.

int getPlayLoudness(CXEvalContext &c, bool) {
    if (!templateAudioClip) return answerInteger(c, playLoudness);
    return templateAudioClip->getProperty(0, P_PLAYLOUDNESS, c, CXTextSpan(), false);
}

int setPlayLoudness(CXEvalContext &c, uint16_t line, uint16_t column) {
    if (templateAudioClip) return templateAudioClip->setProperty(0, P_PLAYLOUDNESS, c, CXTextSpan(), CXTextSpan());
    uint16_t value;
    if (!valueCount16(c, value, 5, line, column)) return 0;
    // valueCount16 has already rounded the number and held it within 0 to 65535, so only the upper
    // end is left to limit: 250 is kept as 100.
    playLoudness = std::min<uint16_t>(value, 100);
    return 1;
}

int getPlayDestination(CXEvalContext &c, bool) {
    if (templateAudioClip) return templateAudioClip->getProperty(0, P_PLAYDESTINATION, c, CXTextSpan(), false);
    return answerConstant(c, playDestinationExternal ? "external" : "internal");
}

int setPlayDestination(CXEvalContext &c, uint16_t, uint16_t) {
    if (templateAudioClip)
        return templateAudioClip->setProperty(0, P_PLAYDESTINATION, c, CXTextSpan(), CXTextSpan());
    // There is no error for an unknown word: any text but "external", in either case of letters,
    // selects the internal player.
    playDestinationExternal = textIs(valueText(c), "external");
    return 1;
}

// --- Files and folders

int getDefaultFolder(CXEvalContext &c, bool) {
    // A current folder that can't be determined reads as empty instead of raising an error.
    return answerText(c, osGetCurrentDirectory().value_or(std::string()));
}

int setDefaultFolder(CXEvalContext &c, uint16_t, uint16_t) {
    const std::string path = valueString(c);
    // A failure goes into the result and the setter still answers 1, so the script runs on and has
    // to check the result itself.
    if (!osSetCurrentDirectory(path.c_str())) osSetResult(CXTextSpan("Can't open directory."));
    return 1;
}

int getUmask(CXEvalContext &c, bool) {
    // The system hands out the mask only in exchange for a new one, so it is set to 0 and put back
    // at once. Nothing that creates files may come between the two calls.
    const uint16_t mask = osSetUmask(0);
    osSetUmask(mask);
    return answerInteger(c, mask);
}

int setUmask(CXEvalContext &c, uint16_t line, uint16_t column) {
    uint32_t mask;
    if (!c.getUint4(mask, line, column, 429)) return 0;
    // Only the nine permission bits are kept: 18 is octal 022 and passes unchanged, while 512 is
    // octal 1000 and becomes 0.
    osSetUmask(uint16_t(mask & 0777));
    return 1;
}

// The owned texts made at start-up (new[] copies, replaced on each set).
template <char **Text>
int getOwnedText(CXEvalContext &c, bool) {
    // A pointer that is still null reads as the empty text.
    return answerText(c, CXTextSpan(*Text ? *Text : "", *Text ? uint32_t(std::strlen(*Text)) : 0));
}

// Text must point to memory from new[] or be null, since each setting frees the old text with
// delete[]. A pointer kept to the old text dangles afterwards.
template <char **Text>
int setOwnedText(CXEvalContext &c, uint16_t, uint16_t) {
    const CXTextSpan text = valueText(c);
    // The C text ends at a NUL the value may hold.
    const size_t length = text.text ? strnlen(text.text, text.length) : 0;
    // One byte more for the closing NUL: a five-byte value with a NUL as its third byte has length
    // 2 and takes three bytes. Allocating before the delete below keeps the old text whole if new
    // throws.
    char *copy = new char[length + 1];
    if (length) std::memcpy(copy, text.text, length);
    copy[length] = '\0';
    delete[] *Text;
    *Text = copy;
    return 1;
}

// The value is not looked at, so any setting, false included, turns the mode on.
int setSecureMode(CXEvalContext &, uint16_t, uint16_t) {
    secureMode = true;  // never turned off again
    return 1;
}

// --- Rates

int getIdleTicks(CXEvalContext &c, bool) { return answerInteger(c, int64_t(idleRate) * 60 / 1000); }

// Sixty ticks make 1000 units of idleRate, so 6 ticks are stored as 100 and read back as 100 * 60
// / 1000 = 6. Both divisions drop the fraction.
int setIdleTicks(CXEvalContext &c, uint16_t line, uint16_t column) {
    uint16_t ticks;
    if (!valueCount16(c, ticks, 391, line, column)) return 0;
    const uint32_t rate = uint32_t(ticks) * 1000 / 60;
    // Only 0 ticks gives a rate below 2, as 1 tick already makes 16; it is kept as 1 because an
    // idle rate of 0 would spin.
    idleRate = rate < 2 ? 1 : rate;
    return 1;
}

// --- Redrawing flags

template <bool *Flag>
int setFlagAndRedraw(CXEvalContext &c, uint16_t line, uint16_t column) {
    // The redraw must follow the store so that the stacks are drawn with the new flag; a refused
    // value causes no redraw.
    if (!setFlag<Flag>(c, line, column)) return 0;
    redrawEveryStack();
    return 1;
}

// --- Tracing

int getTraceStack(CXEvalContext &c, bool) { return answerObjectName(c, traceStack, P_NAME); }

int setTraceStack(CXEvalContext &c, uint16_t line, uint16_t column) {
    const std::string name = valueString(c);
    // The empty name ends the restriction to a stack and is not searched for, so it works without
    // a default stack too.
    if (name.empty()) {
        traceStack = nullptr;
        return 1;
    }
    const CXTextSpan text(name.data(), uint32_t(name.size()));
    // The search goes through the default stack alone, with no turn to the dispatcher as in
    // setDefaultStack; without a default stack every name that isn't empty fails with 404.
    CXStack *found = defaultStack ? defaultStack->findStackByName(text) : nullptr;
    if (!found) return execFailed(404, line, column, text);
    traceStack = found;
    return 1;
}

int getShellCommand(CXEvalContext &c, bool) { return answerText(c, shellCommand); }
int setShellCommand(CXEvalContext &c, uint16_t, uint16_t) {
    shellCommand = valueString(c);
    return 1;
}

// --- Variables and logs

int getDialogData(CXEvalContext &c, bool) {
    // The variable may not exist yet; until it does, the property reads as empty.
    if (!dialogDataVariable) return getEmpty(c, false);
    return dialogDataVariable->eval(c, false);
}

int setDialogData(CXEvalContext &c, uint16_t, uint16_t) {
    if (!dialogDataVariable) return 0;
    return dialogDataVariable->set(c, CXTextSpan(), false, false, false);
}

// The parameter is the address of the global pointer, so each read uses the log it points to at
// that moment, and a null one reads as empty.
template <CXErrorLog **Log>
int getLogText(CXEvalContext &c, bool) {
    return answerText(c, *Log ? (*Log)->getText() : CXTextSpan());
}

// Clearing the execution log also forgets errorObject.
template <CXErrorLog **Log>
int clearLog(CXEvalContext &, uint16_t, uint16_t) {
    // The value is ignored: setting the property to any text empties the log.
    if (*Log) (*Log)->clear();
    return 1;
}

// --- Look and feel, in the numbering of lookAndFeel (1 to 4)

const char *const lookAndFeelNames[] = {"Motif", "Presentation Manager", "Macintosh",
                                        "Windows 95"};

int getLookAndFeel(CXEvalContext &c, bool) {
    // Numbers outside 1 to 4 read as Motif, which keeps the index into the names within 0 to 3.
    const uint16_t look = lookAndFeel >= 1 && lookAndFeel <= 4 ? lookAndFeel : 1;
    return answerConstant(c, lookAndFeelNames[look - 1]);
}

// Any text but the four names means Motif.  The shared control colours
// come with the controls that use them; the radio pictures of the
// Macintosh look are made on entering it and freed on leaving it; every
// stack redraws.
int setLookAndFeel(CXEvalContext &c, uint16_t, uint16_t) {
    const CXTextSpan text = valueText(c);
    uint16_t look = 1;
    // The index is one below the look's number: "windows 95" matches at i = 3 and gives 4. The
    // order of lookAndFeelNames therefore fixes the numbering.
    for (uint16_t i = 0; i < 4; ++i)
        if (textIs(text, lookAndFeelNames[i])) look = uint16_t(i + 1);
    if (look == LF_MACINTOSH) CXButton::createRadioImages();
    else CXButton::freeRadioImages();
    // The radio pictures are settled and the number stored before the redraw, which needs both in
    // their new state.
    lookAndFeel = look;
    redrawEveryStack();
    return 1;
}

// --- The tool

int getTool(CXEvalContext &c, bool) {
    std::string name = toolName(currentTool);
    name += " tool";
    return answerText(c, name);
}

// A number chooses that tool, a text the tool it names.  Runs scripts.
int setTool(CXEvalContext &c, uint16_t line, uint16_t column) {
    const std::string text = valueString(c);
    const CXTextSpan name(text.data(), uint32_t(text.size()));
    uint32_t number = 0;
    // A text that is no number must reach toolChoose as 0, whatever the failed conversion left in
    // number. The text goes along in both cases and is a copy, as the scripts run here may reuse
    // the context.
    if (!textToUint32(name, number)) number = 0;
    if (!toolChoose(c.object, number, name)) return execFailed(EE_CHOOSE_BADTOOL, line, column, name);
    return 1;
}

// --- Network

int answerProxy(CXEvalContext &c, const CXProxy &proxy) {
    // The host alone decides whether there is a proxy. The port is always written out, so a proxy
    // set as "myhost" reads back as "myhost:80".
    if (proxy.host.empty()) return getEmpty(c, false);
    return answerText(c, proxy.host + ':' + std::to_string(proxy.port));
}

// "host[:port]", port 80 without one; the empty text clears the proxy.
bool parseProxy(std::string text, CXProxy &proxy) {
    // The text is taken by value because it is cut down to the host below.
    if (text.empty()) {
        proxy = CXProxy();
        return true;
    }
    const size_t colon = text.find(':');
    uint32_t port = 80;
    if (colon != std::string::npos) {
        const CXTextSpan digits(text.data() + colon + 1, uint32_t(text.size() - colon - 1));
        // Leaves before proxy is touched, so a bad port such as 70000 keeps the old setting. The
        // digits point into text and must be read before the resize: in "myhost:8080" the colon is
        // at 6, the port is 8080 and the first six characters remain as the host.
        if (!textToUint32(digits, port) || port > UINT16_MAX) return false;
        text.resize(colon);
    }
    proxy.host = text;
    proxy.port = uint16_t(port);
    return true;
}

int getFtpProxy(CXEvalContext &c, bool) { return answerProxy(c, ftpProxy); }
int getHttpProxy(CXEvalContext &c, bool) { return answerProxy(c, httpProxy); }

int setFtpProxy(CXEvalContext &c, uint16_t line, uint16_t column) {
    if (parseProxy(valueString(c), ftpProxy)) return 1;
    return execFailed(415, line, column, valueText(c));
}

int setHttpProxy(CXEvalContext &c, uint16_t line, uint16_t column) {
    std::string text = valueString(c);
    if (text.size() >= 7 && textEqualNoCase(text.data(), "http://", 7)) text.erase(0, 7);
    if (parseProxy(text, httpProxy)) return 1;
    return execFailed(415, line, column, valueText(c));
}

// --- The rest

int getRandomSeed(CXEvalContext &c, bool) { return answerInteger(c, randomSeed); }

int setRandomSeed(CXEvalContext &c, uint16_t line, uint16_t column) {
    int32_t seed;
    if (!c.getInt4(seed, line, column, 427)) return 0;
    // randomReseed takes no argument, so the seed must be in the global before it is called; a
    // value that is no integer leaves the seed and the generator alone.
    randomSeed = seed;
    randomReseed();
    return 1;
}

int getDefaultMenubar(CXEvalContext &c, bool) {
    return answerObjectName(c, defaultMenubar, P_LONG_NAME);
}

int setDefaultMenubar(CXEvalContext &c, uint16_t line, uint16_t column) {
    const std::string name = valueString(c);
    const CXTextSpan text(name.data(), uint32_t(name.size()));
    // Only the default stack is searched; without one, every name fails with 422 and the present
    // menu bar stays.
    CXObject *group = defaultStack ? defaultStack->findObjectByName(CT_GROUP, text) : nullptr;
    if (!group) return execFailed(422, line, column, text);
    // The cast relies on the search having asked for CT_GROUP. The pointer is stored before the
    // display is told to update its menu bar.
    defaultMenubar = static_cast<CXGroup *>(group);
    if (screen) screen->updateMenubar();
    return 1;
}

int getSelectionMode(CXEvalContext &c, bool) {
    return answerConstant(c, selectionIntersects ? "intersect" : "surround");
}

int setSelectionMode(CXEvalContext &c, uint16_t, uint16_t) {
    // Any text but "intersect" selects "surround", without an error.
    selectionIntersects = textIs(valueText(c), "intersect");
    return 1;
}

// answerConstant takes texts that live for the whole run, so osGetAddress must not return a
// temporary buffer.
int getAddress(CXEvalContext &c, bool) { return answerConstant(c, osGetAddress()); }

// No stack is in use until the start using command keeps them.
// The short names of the stacks in use, the last one started first.
int getLibraries(CXEvalContext &c, bool effective) {
    if (stacksInUse.empty()) return getEmpty(c, effective);
    std::string names;
    for (auto it = stacksInUse.rbegin(); it != stacksInUse.rend(); ++it) {
        std::string name;
        (*it)->getNameProperty(P_SHORT_NAME, name);
        // The line break goes before every name but the first, so none trails: with A started
        // before B the answer is B, a line break, A.
        if (!names.empty()) names.push_back('\n');
        names += name;
    }
    // The joined names are local, so the context needs its own copy; a copy that fails makes the
    // read answer 0.
    return c.copyText(names.data(), uint32_t(names.size())) ? 1 : 0;
}

// Sorted by code, for reading; the index finds entries by code.
const GlobalProperty engineProperties[] = {
    {P_CURSOR, getCursor, setCursor},
    {P_DRAGSPEED, getCount<&dragSpeed>, setCount16<&dragSpeed, 386>},
    // A move at speed 0 would never end.
    {P_MOVESPEED, getCount<&moveSpeed>, setCount16<&moveSpeed, 393, 1>},
    {P_EDITBACKGROUND, getEditBackground, setEditBackground},
    {P_DEFAULTSTACK, getDefaultStack, setDefaultStack},
    {P_STACKFILES, getEmpty, setIgnored},
    {P_LOCKCOLORMAP, getFlag<&lockColormap>, setLockColormap},
    {P_LOCKCURSOR, getFlag<&lockCursor>, setLockCursor},
    {P_LOCKERRORDIALOGS, getFlag<&lockErrorDialogs>, setLockErrorDialogs},
    {P_LOCKMENUS, getFlag<&lockMenus>, setLockMenus},
    {P_LOCKMESSAGES, getFlag<&lockMessages>, setFlag<&lockMessages>},
    {P_LOCKMOVES, getFlag<&lockMoves>, setFlag<&lockMoves>},
    {P_LOCKRECENT, getFlag<&lockRecent>, setFlag<&lockRecent>},
    {P_LOCKSCREEN, getLockScreen, setLockScreen},
    {P_PLAYLOUDNESS, getPlayLoudness, setPlayLoudness},
    {P_PLAYDESTINATION, getPlayDestination, setPlayDestination},
    {P_DEFAULTFOLDER, getDefaultFolder, setDefaultFolder},
    {P_TWELVEHOURTIME, getFlag<&twelveHourTime>, setFlag<&twelveHourTime>},
    {P_PRIVATECOLORS, getFlag<&privateColors>, setFlag<&privateColors>},
    // Rates below 2 become 1: a rate of 0 would spin.
    {P_IDLERATE, getCount<&idleRate>, setCount16<&idleRate, 391, 1>},
    {P_IDLETICKS, getIdleTicks, setIdleTicks},
    {P_BLINKRATE, getCount<&blinkRate>, setCount16<&blinkRate, 381, 1>},
    {P_REPEATRATE, getCount<&repeatRate>, setCount16<&repeatRate, 397, 1>},
    {P_REPEATDELAY, getCount<&repeatDelay>, setCount16<&repeatDelay, 396>},
    {P_TYPINGRATE, getCount<&typingRate>, setCount16<&typingRate, 408>},
    {P_SYNCRATE, getCount<&syncRate>, setCount16<&syncRate, 406>},
    {P_EFFECTRATE, getCount<&effectRate>, setCount16<&effectRate, 387>},
    {P_DOUBLECLICKINTERVAL, getCount<&doubleClickInterval>, setCount16<&doubleClickInterval, 399>},
    {P_DOUBLECLICKDELTA, getCount<&doubleClickDelta>, setCount16<&doubleClickDelta, 398>},
    {P_LONGWINDOWTITLES, getFlag<&longWindowTitles>, setFlag<&longWindowTitles>},
    {P_BLINDTYPING, getFlag<&blindTyping>, setFlag<&blindTyping>},
    {P_POWERKEYS, getFlag<&powerKeys>, setFlag<&powerKeys>},
    {P_NAVIGATIONARROWS, getFlag<&navigationArrows>, setFlag<&navigationArrows>},
    {P_TEXTARROWS, getFlag<&textArrows>, setFlag<&textArrows>},
    {P_EXTENDKEY, getCount<&extendKey>, setCount16<&extendKey, 388>},
    {P_SCREENNOPIXMAPS, getFlag<&noPixmaps>, setFlag<&noPixmaps>},
    {P_POINTERFOCUS, getFlag<&pointerFocus>, setFlag<&pointerFocus>},
    {P_LOWRESOLUTIONTIMERS, getFlag<&lowResolutionTimers>, setFlag<&lowResolutionTimers>},
    {P_RAISEMENUS, getFlag<&raiseMenus>, setFlag<&raiseMenus>},
    {P_ACTIVATEPALETTES, getFlag<&activatePalettes>, setFlag<&activatePalettes>},
    {P_SYSTEMMODALS, getFlag<&systemModals>, setFlag<&systemModals>},
    {P_HIDEPALETTES, getFlag<&hidePalettes>, setFlag<&hidePalettes>},
    {P_RAISEPALETTES, getFlag<&raisePalettes>, setFlag<&raisePalettes>},
    {P_PROPORTIONALTHUMBS, getFlag<&proportionalThumbs>, setFlagAndRedraw<&proportionalThumbs>},
    {P_SCREENSHAREDMEMORY, getFlag<&screenSharedMemory>, setFlag<&screenSharedMemory>},
    {P_SCREENVCSHAREDMEMORY, getFlag<&screenVcSharedMemory>, setFlag<&screenVcSharedMemory>},
    {P_VIDEOCLIPPLAYER, getOwnedText<&videoClipPlayer>, setOwnedText<&videoClipPlayer>},
    {P_TRACEABORT, getFlag<&traceAbort>, setFlag<&traceAbort>},
    {P_TRACEDELAY, getCount<&traceDelay>, setCount16<&traceDelay, 403>},
    {P_TRACERETURN, getFlag<&traceReturn>, setFlag<&traceReturn>},
    {P_TRACESTACK, getTraceStack, setTraceStack},
    {P_SHELLCOMMAND, getShellCommand, setShellCommand},
    {P_DIALOGDATA, getDialogData, setDialogData},
    {P_HCIMPORTSTAT, getString<&hcImportStat>, setString<&hcImportStat>},
    {P_EXECUTIONERROR, getLogText<&execErrors>, clearLog<&execErrors>},
    {P_SCRIPTERROR, getLogText<&parseErrors>, clearLog<&parseErrors>},
    {P_LOOKANDFEEL, getLookAndFeel, setLookAndFeel},
    {P_UMASK, getUmask, setUmask},
    {P_BUFFERHIDDENIMAGES, getFlag<&bufferHiddenImages>, setFlag<&bufferHiddenImages>},
    {P_MULTIEFFECT, getFalse, setIgnored},
    {P_ALLOWINTERRUPTS, getFlag<&allowInterrupts>, setFlag<&allowInterrupts>},
    {P_EXPLICITVARIABLES, getFlag<&explicitVariables>, setFlag<&explicitVariables>},
    {P_SYSTEMFILESELECTOR, getFlag<&systemFileSelector>, setFlag<&systemFileSelector>},
    {P_FILETYPE, getOwnedText<&fileType>, setOwnedText<&fileType>},
    {P_STACKFILETYPE, getOwnedText<&stackFileType>, setOwnedText<&stackFileType>},
    {P_SECUREMODE, getFlag<&secureMode>, setSecureMode},
    {P_SERIALCONTROLSTRING, getOwnedText<&serialControlString>, setOwnedText<&serialControlString>},
    {P_TOOL, getTool, setTool},
    {P_EDITMENUS, getTrue, setIgnored},
    {P_EDITSCRIPTS, getTrue, setIgnored},
    {P_ALLOWKEYINFIELD, getTrue, setIgnored},
    {P_REMAPCOLOR, getTrue, setIgnored},
    {P_HIDECONSOLEWINDOWS, getFlag<&hideConsoleWindows>, setFlag<&hideConsoleWindows>},
    {P_FTPPROXY, getFtpProxy, setFtpProxy},
    {P_HTTPHEADERS, getString<&httpHeaders>, setString<&httpHeaders>},
    {P_HTTPPROXY, getHttpProxy, setHttpProxy},
    {P_SHOWINVISIBLES, getFlag<&showInvisibles>, setFlagAndRedraw<&showInvisibles>},
    {P_SHOWGROUPS, getFlag<&showGroups>, setFlagAndRedraw<&showGroups>},
    {P_SOCKETTIMEOUTINTERVAL, getCount<&socketTimeoutInterval>, setCount32<&socketTimeoutInterval, 428>},
    {P_RANDOMSEED, getRandomSeed, setRandomSeed},
    {P_DEFAULTMENUBAR, getDefaultMenubar, setDefaultMenubar},
    {P_EMACSKEYBINDINGS, getFlag<&emacsKeyBindings>, setFlag<&emacsKeyBindings>},
    {P_SOUNDCHANNEL, getCount<&soundChannel>, setCount16<&soundChannel, 420>},
    {P_SELECTGROUPEDCONTROLS, getFlag<&selectGroupedControls>, setFlag<&selectGroupedControls>},
    {P_SELECTIONMODE, getSelectionMode, setSelectionMode},
    {P_ADDRESS, getAddress, setIgnored},
    {P_LIBRARIES, getLibraries, setIgnored},
    {P_USERLEVEL, getCount<&userLevel>, setCount16<&userLevel, 409>},
    {P_USERMODIFY, getFlag<&userModify>, setFlag<&userModify>},
    {P_TOOLTIPDELAY, getCount<&tooltipDelay>, setCount16<&tooltipDelay, 407>},
    {P_ALLOWFIELDREDRAW, getFalse, setIgnored},
};

}  // namespace

// tableOf takes the count from the array's type, so a new entry needs no other change here. The
// array has static storage, which keeps the returned pointer valid for the whole run.
GlobalPropertyTable engineGlobalProperties() { return tableOf(engineProperties); }
