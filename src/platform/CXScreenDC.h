// The X11 display: the display interface over an Xlib connection.  Only the
// platform folder sees Xlib; this header keeps it out (the connection state
// lives in CXScreenDC::XState, CXScreenDC_xlib.h).
#pragma once

#include "CXUIDC.h"

#include <cstdint>
#include <memory>
#include <string>

union _XEvent;

class CXScreenDC : public CXUIDC {
public:
    struct XState;

    // Closed: no connection until openDisplay.
    CXScreenDC();
    ~CXScreenDC() override;

    // The open X display, or null when none is open (headless runs, or
    // before the display opened).  The stack window code asks it.
    static CXScreenDC *active();
    // Whether the engine is to connect to a display: -d names one, or the
    // DISPLAY variable is set and not empty.
    static bool displayWanted();

    uint16_t getDepth() override;

    void setStatus(const char *status) override;
    bool setDrawable(CXDrawable drawable, uint16_t depth) override;
    CXDrawable getDrawable() override;
    // Connects to displayName (-d, else DISPLAY); prints why it cannot.
    bool openDisplay() override;
    bool closeDisplay(bool force) override;
    const char *getDisplayName() override;
    void resetCursors() override;
    void setCursor(CXWindow window, CXCursor cursor) override;
    void grabPointer(CXWindow window) override;
    void ungrabPointer() override;
    uint16_t getWidth() override;
    uint16_t getHeight() override;
    uint16_t getWidthMM() override;
    uint16_t getHeightMM() override;
    uint16_t getMaxPoints() override;
    uint16_t getVisualClass() override;
    uint16_t getColormapSize() override;
    void openWindow(CXWindow window) override;
    void closeWindow(CXWindow window) override;
    void destroyWindow(CXWindow &window) override;
    void raiseWindow(CXWindow window) override;
    void iconifyWindow(CXWindow window) override;
    void uniconifyWindow(CXWindow window) override;
    void setWindowName(CXWindow window, const char *title) override;
    void sync() override;
    void flush() override;
    void beep() override;
    void setInputFocus(CXWindow window) override;
    bool getWindowGeometry(CXWindow window, CXRect &rect) override;
    // PRIMARY while the engine owns it is its own text; another owner's
    // text is asked for and waited for at most 5 s (monotonic clock), and
    // a refusal ends the wait at once.  Null when there is none.
    std::unique_ptr<char[]> getSelection(CXWindow window, bool clipboard) override;
    bool ownsSelection() override;
    bool setSelection(CXWindow window, bool clipboard, std::unique_ptr<char[]> text) override;
    void clearSelection(bool clipboard) override;
    uint32_t drawableToId(CXDrawable drawable) override;
    bool idToPixmap(uint32_t id, CXPixmap &pixmap) override;
    bool idToWindow(uint32_t id, CXWindow &window) override;
    void getBeep(uint16_t which, std::string &out) override;
    void setBeep(uint16_t which, int32_t value) override;
    void getVendorString(std::string &out) override;
    uint16_t getBitmapPad() override;
    CXWindow getRootWindow() override;
    void boundRect(CXRect &rect, bool titlebar) override;
    // Both wait on the monotonic clock for at most a fraction of a second
    // and leave every queued event where it is.
    void waitConfigure(CXWindow window) override;
    void waitReparent(CXWindow window) override;
    void queryMouse(int16_t &x, int16_t &y) override;
    uint16_t queryModifiers() override;
    void setMouse(int16_t x, int16_t y) override;
    // Reads every event the server sent and the held-back ones, and
    // dispatches them all (dispatchEvents below).  Answers how many input or
    // window-manager events were processed.  Runs scripts.
    int dispatchEvents();

    // Whether an event of the X type for the window is queued, or arrives
    // within seconds (monotonic clock).  Nothing is taken off the queue.
    bool waitWindowEvent(CXWindow window, int type, double seconds);
    // The connection's descriptor, -1 when closed.
    int connectionFd() const;
    // The connection state; only platform code (which sees Xlib) uses it.
    XState &x() { return *state; }

protected:
    // The wait (CXUIDC::wait) hands the X events over between its timer
    // passes and blocks on the connection too.
    int dispatchPendingEvents(bool dispatch, bool anyEvent, bool &abort) override;
    int connectionDescriptor() override { return connectionFd(); }

public:
    // --- Input events (CXScreenDC_input.cpp)

    // The one reader of X events.  Dispatching, the held-back events are
    // replayed first, then what the server sent; keys, buttons, motion,
    // crossings and focus go to the dispatcher (which runs scripts).
    // Without dispatch those are held back in arrival order; window events
    // are acted on at once either way.  abort: the abort keys were pressed
    // and interrupts are allowed; handled: a key or button reached the
    // dispatcher.  With anyEvent it returns after the first event processed.
    // True when an input or window-manager event was processed.
    bool dispatchEvents(bool dispatch, bool anyEvent, bool &abort, bool &handled);
    // The keysym the engine sees for one the server reported.
    static uint32_t translateKeysym(uint32_t keysym, uint32_t keycode);
    // Takes a queued FocusOut to the dispatcher after a sync.
    void handleFocusOut() override;
    bool getMouseButton(uint16_t button, bool currentState) override;
    void flushEvents(uint16_t kind) override;
    // A pending abort, or, once the half-second alarm fired, the abort keys
    // among the events the server sent (which are held back).
    bool checkAbortKey() override;

    // --- Selection texts (CXScreenDC_selection.cpp)

    // UTF-8 to the engine's character set (ISO 8859-1): characters it lacks,
    // and broken sequences, become '?'.  And back.
    static std::string utf8ToLatin1(const std::string &text);
    static std::string latin1ToUtf8(const std::string &text);

private:
    bool convertSelection(CXWindow window, unsigned long selection, unsigned long target, std::string &text,
                          unsigned long &type, bool &answered);
    bool readIncrementally(CXWindow window, std::string &text, unsigned long &type);
    bool offerText(unsigned long requestor, unsigned long property, unsigned long type, std::string text);
    size_t incrementLimit() const;
    void continueTransfer(unsigned long window, unsigned long property);
    void takeClipboardText();
    void loseSelection(union _XEvent &event);

    // One event read or replayed; the input state, held-back queue and the
    // dispatcher's entry points.  Answers whether it counts as processed.
    bool handleInputEvent(union _XEvent &event, bool dispatch, bool fromServer, bool &abort, bool &handled);
    void updateInputState(unsigned int state, uint32_t keysym, unsigned int button, bool release);
    bool handleKey(union _XEvent &event, bool dispatch, bool &abort);
    void handleButtonPress(union _XEvent &event);
    void handleWheel(unsigned int button);
    // Reads what the server sent into the held-back queue; true when the
    // abort keys were among it (and interrupts are allowed).
    bool holdPendingEvents();

    void chooseVisual();
    void initAtoms();
    void watchStartupWindow();
    void makeInvisibleCursor();
    void allocateDefaultColours();
    // A window event (not input); whether it counts as processed.
    bool handleEvent(union _XEvent &event);
    void handleClientMessage(union _XEvent &event);
    void handleWmState(CXWindow window);
    void answerSelectionRequest(union _XEvent &event);
    void waitButtonsReleased();

    std::unique_ptr<XState> state;
};

// The device start-up shows stacks through: the X11 display when a display is
// wanted (displayWanted), else the plain device of a run without a display.
// The X11 display is not opened here.
CXUIDC *newScreenDevice();
