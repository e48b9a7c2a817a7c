// The X11 display: the display interface over an Xlib connection.  Only the
// platform folder sees Xlib; this header keeps it out (the connection state
// lives in CXScreenDC::XState, CXScreenDC_xlib.h).
#pragma once

#include "CXUIDC.h"

#include <cstdint>
#include <memory>
#include <string>

union _XEvent;
class CXCard;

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
    // Every queued exposure, merged per window into one rectangle, goes to
    // the dispatcher: a window uncovered in many pieces redraws once.
    void handleExposures() override;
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
    // The picture of a screen area (CXScreenDC_snapshot.cpp): rect.x of -1
    // without a window lets the user drag it out (waiting for the user);
    // an empty area takes the window under its corner (or the window
    // given) whole; another display is read in this display's layout.
    CXDeviceImage *snapshot(const CXRect &rect, CXWindow window, const char *displayName, CXImage *image) override;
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
    // --- Drawing (CXScreenDC_draw.cpp): the drawing device on the current
    // drawable, with the context of its depth.  No call waits for the
    // server; outlines and fills of an empty size draw nothing.
    void setClip(const CXRect &rect) override;
    void clearClip() override;
    // Saturates at 65535 instead of wrapping.
    uint16_t textWidth(CXFont *font, const char *text, uint32_t length) override;
    void setFont(CXTextSpan name, uint16_t size, uint16_t style, CXFont *font) override;
    void setForeground(const CXColor &colour) override;
    void setBackground(const CXColor &colour) override;
    void setDashes(uint16_t offset, const uint8_t *dashes, uint16_t count) override;
    void setFillStyle(uint16_t style, CXPixmap pattern, int16_t x, int16_t y) override;
    void setLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join) override;
    void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) override;
    void drawLines(const CXPoint *points, uint16_t count) override;
    void drawSegments(const CXSegment *segments, uint16_t count) override;
    void drawText(int16_t x, int16_t y, const char *text, uint32_t length, CXFont *font,
                  bool imageText) override;
    void drawRect(const CXRect &rect) override;
    void fillRect(const CXRect &rect) override;
    void fillRects(const CXRect *rects, uint16_t count) override;
    void fillPolygon(const CXPoint *points, uint16_t count) override;
    void drawRoundRect(const CXRect &rect, uint16_t radius) override;
    void fillRoundRect(const CXRect &rect, uint16_t radius) override;
    void drawArc(const CXRect &oval, int16_t start, int16_t angle) override;
    void fillArc(const CXRect &oval, int16_t start, int16_t angle) override;
    void drawImage(CXPixmap mask, CXPixmap pixmap, int16_t sx, int16_t sy, uint16_t width,
                   uint16_t height, int16_t dx, int16_t dy, CXDrawable source,
                   uint16_t function) override;
    void drawEps(double translateX, double translateY, double rotation, double scaleX,
                 double scaleY, int16_t originX, int16_t originY, CXTextSpan prolog,
                 const char *header, uint32_t headerLength, const char *page,
                 uint32_t pageLength, CXTextSpan fontName, uint16_t fontSize, uint16_t fontStyle,
                 CXFont *font, const CXRect &rect) override;
    void setGraphicsExposures(bool on) override;
    void copyArea(CXDrawable source, CXDrawable dest, uint16_t depth, int16_t sx, int16_t sy,
                  uint16_t width, uint16_t height, int16_t dx, int16_t dy,
                  uint16_t function) override;
    void copyPlane(CXDrawable source, CXDrawable dest, int16_t sx, int16_t sy, uint16_t width,
                   uint16_t height, int16_t dx, int16_t dy, uint16_t function,
                   uint32_t pixel) override;
    CXRegion createRegion() override;
    void destroyRegion(CXRegion region) override;
    void unionRectWithRegion(const CXRect &rect, CXRegion source, CXRegion dest) override;
    void subtractRegion(CXRegion a, CXRegion b, CXRegion dest) override;
    void setClipOrigin(int16_t x, int16_t y) override;
    void setClipRegion(CXRegion region) override;
    void setFunction(uint16_t function) override;

    // --- Stack windows (CXScreenDC_draw_window.cpp)

    // Draws the area of the card (card coordinates, which are the window's)
    // into the window's back buffer and copies it to the window: one copy,
    // no wait for the server.  The buffer is made on first use and remade
    // when the card's size changes.  Draws; the card's font lookups may run
    // getProp handlers.  Without toWindow only the buffer is drawn (a
    // visual effect then moves the new picture in).
    void drawCardArea(CXWindow window, CXCard *card, const CXRect &area, bool toWindow = true);
    // An exposure: the area copied from the back buffer; false when the
    // window has none yet (then the card must be drawn).
    bool copyBackBuffer(CXWindow window, const CXRect &area);
    // Moves the pixels of the area by dx, dy in the window's back buffer
    // (or the window itself without one) and copies the area to the window;
    // what the move uncovers is left for the caller to draw.
    void shiftWindowArea(CXWindow window, const CXRect &area, int16_t dx, int16_t dy);
    // Frees the window's back buffer (its window goes away).
    void dropBackBuffer(CXWindow window);
    CXWindow getBackBuffer(CXWindow window) override;

    // --- Pixmaps and images (CXScreenDC_images.cpp)
    void freePixmap(CXPixmap &pixmap) override;
    // 0 when the server refused it.
    CXPixmap createPixmap(uint16_t width, uint16_t height, uint16_t depth) override;
    CXPixmap createStipple(uint16_t width, uint16_t height, const uint32_t *bits) override;
    bool getPixmapGeometry(CXPixmap pixmap, uint16_t &width, uint16_t &height,
                           uint16_t &depth) override;
    // Shared memory for images above 32 x 32 while the server takes it;
    // segments are private to the user and removed once both sides attached.
    CXDeviceImage *createImage(uint16_t depth, uint16_t width, uint16_t height, bool initialise,
                               uint8_t value, bool sharedAllowed, bool zPixmap) override;
    void convertImageToVisual(CXDeviceImage *image) override;
    void convertImageFromVisual(CXDeviceImage *image) override;
    void destroyImage(CXDeviceImage *image) override;
    CXDeviceImage *copyImage(const CXDeviceImage *image, bool invert) override;
    // A shared image is waited for until the server has read it, so that
    // its buffer may be written again at once.
    void putImage(CXDeviceImage *image, int16_t sx, int16_t sy, int16_t dx, int16_t dy,
                  uint16_t width, uint16_t height) override;
    // One request; the area is first clipped to the drawable (and to the
    // screen for windows).  Null when nothing of it is on the drawable.
    CXDeviceImage *getImage(CXDrawable drawable, int16_t x, int16_t y, uint16_t width,
                            uint16_t height) override;
    uint8_t setImageBitOrder(CXDeviceImage *image, uint8_t order) override;
    // Nearest-neighbour copies at the new size, the originals kept.
    void scalePixmaps(CXPixmap &pixmap, CXPixmap &mask, uint16_t width, uint16_t height,
                      CXPixmap &originalPixmap, CXPixmap &originalMask, uint16_t originalWidth,
                      uint16_t originalHeight, CXDeviceImage *&maskImage) override;
    CXCursor createCursor(CXPixmap mask, CXPixmap source, uint16_t width, uint16_t height,
                          uint16_t hotX, uint16_t hotY, const CXColor *colours,
                          uint16_t count) override;
    void freeCursor(CXCursor cursor) override;

    // --- Colours (CXScreenDC_images_colors.cpp)
    bool allocColormapCell(CXColor &colour) override;
    void freeColormapCell(CXColor &colour) override;
    void queryColormap(CXColor *colours, uint16_t count) override;
    void queryColormapCell(CXColor &colour) override;
    void getPaletteColor(uint16_t index, CXColor &colour) override;
    bool allocNearestColor(CXColor &colour, bool exact) override;
    // On PseudoColor with privateColors, a colour that cannot be had exactly
    // first makes the colormap private.
    uint32_t allocColor(CXColor &colour) override;
    void freeColor(CXColor &colour) override;
    void queryColor(CXColor &colour) override;
    void makePrivateColormap() override;
    void storeColors() override;
    void setColormap(CXStack *stack) override;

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
    // The hooks of a program the engine is embedded in (none by default).
    // The filter sees each event the server sends, exposures only where
    // they are merged, before the engine acts on it; false drops the event.
    // The callback sees each event but the exposures once the engine acted
    // on it (a held-back event when it is replayed).  Null removes a hook.
    using EventFilter = bool (*)(const union _XEvent &event);
    using EventCallback = void (*)(const union _XEvent &event);
    void setEventFilter(EventFilter filter) { eventFilter = filter; }
    void setEventCallback(EventCallback callback) { eventCallback = callback; }
    // The hooks last given by the embedding program; each display made
    // afterwards starts with them.
    static EventFilter embeddedFilter;
    static EventCallback embeddedCallback;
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
    CXPixmap scaledCopy(CXPixmap original, uint16_t originalWidth, uint16_t originalHeight, uint16_t width,
                        uint16_t height, uint16_t depth, CXDeviceImage **kept);
    // The window's back buffer of the size, made or remade; 0 when refused.
    unsigned long backBufferFor(CXWindow window, uint16_t width, uint16_t height);
    // The parts of snapshot (CXScreenDC_snapshot.cpp).
    bool dragSnapshotArea(CXRect &area);
    CXDeviceImage *snapshotOtherDisplay(const CXRect &rect, const char *displayName);

    std::unique_ptr<XState> state;
    EventFilter eventFilter = embeddedFilter;
    EventCallback eventCallback = embeddedCallback;
};

// The device start-up shows stacks through: the X11 display when a display is
// wanted (displayWanted), else the plain device of a run without a display.
// The X11 display is not opened here.
CXUIDC *newScreenDevice();
