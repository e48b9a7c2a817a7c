// The display interface: the window-system operations the engine reaches
// through the global `screen`, and the mechanisms every display shares
// (pending timer messages, moving objects, counted signals, the wait).  This
// plain form is the device of a run without user interface: its window
// operations do nothing or answer fixed values; the X11 display derives from
// it and overrides them.
#pragma once

#include "CXDC.h"
#include "CXDLlist.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CXArgNode;
class CXEvalContext;
class CXGroup;
class CXImage;
class CXObject;
class CXStack;

// Region handle; the X11 display keeps its region pointer in it.
using CXRegion = std::uintptr_t;

// A client-side image: ZPixmap rows of bytesPerLine bytes (a multiple of 4),
// most significant byte and bit first unless the orders say otherwise.
// Images of the plain device own `data` (allocated with new[]); the X11
// display keeps its own record (and shared-memory segment) in deviceData.
struct CXDeviceImage {
    static constexpr uint8_t XY_PIXMAP = 1;
    static constexpr uint8_t Z_PIXMAP = 2;
    static constexpr uint8_t LSB_FIRST = 0;
    static constexpr uint8_t MSB_FIRST = 1;

    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t depth = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t bytesPerLine = 0;
    uint8_t format = Z_PIXMAP;
    uint8_t byteOrder = MSB_FIRST;
    uint8_t bitOrder = MSB_FIRST;
    uint8_t bitmapUnit = 32;
    uint8_t bitmapPad = 32;
    uint8_t *data = nullptr;
    size_t dataSize = 0;
    void *deviceData = nullptr;
};

// Shifts and bit widths of the channels of TrueColor pixels.
struct CXPixelLayout {
    uint16_t redShift = 0;
    uint16_t greenShift = 0;
    uint16_t blueShift = 0;
    uint16_t redBits = 0;
    uint16_t greenBits = 0;
    uint16_t blueBits = 0;
};

// One due timer or delayed message.  Owns its parameter chain and, when
// ownedName is set, its name (message then points into ownedName).  Move-only.
struct CXPendingMessage {
    CXObject *target = nullptr;
    const char *message = nullptr; // internal timers: the caller's name entry
    double due = 0.0;              // seconds since the epoch
    CXArgNode *parameters = nullptr;
    uint32_t id = 0;               // 0: internal timer
    std::unique_ptr<char[]> ownedName;

    CXPendingMessage() = default;
    CXPendingMessage(CXPendingMessage &&other) noexcept;
    CXPendingMessage &operator=(CXPendingMessage &&other) noexcept;
    ~CXPendingMessage();
};

// One object being moved along a path by the move command.
class CXMovingList : public CXDLlist {
public:
    CXObject *control = nullptr;
    std::unique_ptr<CXPoint[]> points;
    uint16_t lastIndex = 0;     // index of the path's last point
    uint16_t segment = 0;       // current segment
    int16_t goalX = 0;          // top-left of the control at the segment's end
    int16_t goalY = 0;
    double dx = 0.0;            // extent of the current segment
    double dy = 0.0;
    double startTime = 0.0;     // when the current segment began
    double duration = 0.0;      // of the current segment, seconds
    double speed = 0.0;         // pixels per second
    bool callerWaits = false;   // the mover waits for the end: no "moveStopped"
};

// Set by the stack module: the object "signal" messages go to (the current
// card of the default stack).  Null, or a null answer: signals are dropped.
extern CXObject *(*signalTarget)();
// How "signal" is sent: along the target's message path (sendMessage).
// Replaceable so that the delivery can be watched while objects have no
// handlers of their own yet.
extern ExecStatus (*signalSender)(CXObject *target, const char *message, CXArgNode *parameters);

// What moves need from controls and stacks beyond the object's setRect and
// redrawRect.  The control and stack modules install these; while a pointer
// is null the step is skipped (without getRect a control counts as an empty
// rectangle at 0,0).
struct CXMoveHooks {
    // The control's rectangle, in card coordinates.
    CXRect (*getRect)(CXObject *control) = nullptr;
    // Gives the stack a back buffer unless it has one (createBackBuffer).
    void (*createBackBuffer)(CXStack *stack) = nullptr;
};
extern CXMoveHooks moveHooks;

// The menu bar group chosen by the focused stack (its menubar property), and
// the default menu bar (the defaultMenubar property); null when none.
extern CXGroup *menubar;
extern CXGroup *defaultMenubar;
// Set by the group module: rebuilds the menu of each button of the group, in
// order (CXButton::findMenu).  Null: there are no menus to rebuild.
extern void (*rebuildMenubarMenus)(CXGroup *group);

// A paint tool's colour: a solid colour with the name it was given by
// (empty when given as numbers), or a pattern pixmap held from the pixmap
// cache (0: solid).
struct CXPaintColor {
    CXColor colour;
    std::string name;
    CXPixmap pattern = 0;
};
// The pen (pencolor, black at start) and the brush (brushcolor, white).
extern CXPaintColor penColor;
extern CXPaintColor brushColor;

class CXUIDC : public CXDC {
public:
    CXUIDC();
    ~CXUIDC() override;

    // Drawing: the plain device draws nothing.
    bool wantsCardBorders() override;
    void beginCard(const CXRect &cardRect) override;
    void endCard() override;
    void setClip(const CXRect &rect) override;
    void clearClip() override;
    uint16_t getDepth() override;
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
    void drawPict(const uint8_t *picture, const CXRect &source, const CXRect &dest) override;

    // The display operations, in their fixed slot order.

    // status: "loading", "startup", "ready" or "done".
    virtual void setStatus(const char *status);
    // Following drawing and image operations go to the drawable (depth 0:
    // the screen's).
    virtual bool setDrawable(CXDrawable drawable, uint16_t depth);
    virtual void endDrawing();
    virtual CXDrawable getDrawable();
    virtual bool openDisplay();
    virtual bool closeDisplay(bool force);
    virtual const char *getDisplayName();
    // Builds cursorTable anew: numbers 1 to 23 from the stacks' images of
    // those ids, else the display's built-in shapes; 0 the invisible cursor.
    virtual void resetCursors();
    virtual void setCursor(CXWindow window, CXCursor cursor);
    virtual void grabPointer(CXWindow window);
    virtual void ungrabPointer();
    virtual uint16_t getWidth();
    virtual uint16_t getHeight();
    virtual uint16_t getWidthMM();
    virtual uint16_t getHeightMM();
    virtual uint16_t getMaxPoints();
    virtual uint16_t getVisualClass();
    virtual uint16_t getColormapSize();
    virtual void openWindow(CXWindow window);
    virtual void closeWindow(CXWindow window);
    // The X11 display destroys the window and clears the handle.
    virtual void destroyWindow(CXWindow &window);
    virtual void raiseWindow(CXWindow window);
    virtual void iconifyWindow(CXWindow window);
    virtual void uniconifyWindow(CXWindow window);
    virtual void setWindowName(CXWindow window, const char *title);
    virtual void setColormap(CXStack *stack);
    virtual void sync();
    virtual void flush();
    virtual void beep();
    virtual void setInputFocus(CXWindow window);
    // The X11 display frees a non-zero pixmap and clears the handle.
    virtual void freePixmap(CXPixmap &pixmap);
    virtual CXPixmap createPixmap(uint16_t width, uint16_t height, uint16_t depth);
    // bits: rows padded to the bitmap pad.
    virtual CXPixmap createStipple(uint16_t width, uint16_t height, const uint32_t *bits);
    // Shows an image control's pixmaps scaled to width x height, keeping the
    // originals and remaking the mask image.
    virtual void scalePixmaps(CXPixmap &pixmap, CXPixmap &mask, uint16_t width, uint16_t height,
                              CXPixmap &originalPixmap, CXPixmap &originalMask,
                              uint16_t originalWidth, uint16_t originalHeight,
                              CXDeviceImage *&maskImage);
    virtual bool getWindowGeometry(CXWindow window, CXRect &rect);
    virtual bool getPixmapGeometry(CXPixmap pixmap, uint16_t &width, uint16_t &height,
                                   uint16_t &depth);
    // Holds a slot nothing calls; every display answers 3.
    virtual int spareOperationA();
    // The selection text as a new NUL-terminated copy, or null when none.
    virtual std::unique_ptr<char[]> getSelection(CXWindow window, bool clipboard);
    // Holds a slot nothing calls; every display answers 0.
    virtual int spareOperationB();
    virtual bool ownsSelection();
    // Takes the text over; answers whether the engine now owns the selection.
    virtual bool setSelection(CXWindow window, bool clipboard, std::unique_ptr<char[]> text);
    virtual void clearSelection(bool clipboard);
    virtual void setGraphicsExposures(bool on);
    virtual void copyArea(CXDrawable source, CXDrawable dest, uint16_t depth, int16_t sx,
                          int16_t sy, uint16_t width, uint16_t height, int16_t dx, int16_t dy,
                          uint16_t function);
    virtual void copyPlane(CXDrawable source, CXDrawable dest, int16_t sx, int16_t sy,
                           uint16_t width, uint16_t height, int16_t dx, int16_t dy,
                           uint16_t function, uint32_t pixel);
    // A new image of depth bits per pixel (1 to 32), its data filled with
    // value when initialise is set; null for another depth or when memory is
    // short.  The plain device ignores sharedAllowed and always makes ZPixmaps.
    virtual CXDeviceImage *createImage(uint16_t depth, uint16_t width, uint16_t height,
                                       bool initialise, uint8_t value, bool sharedAllowed,
                                       bool zPixmap);
    virtual void convertImageToVisual(CXDeviceImage *image);
    virtual void convertImageFromVisual(CXDeviceImage *image);
    // Frees the data and the record; null is ignored.
    virtual void destroyImage(CXDeviceImage *image);
    // Same geometry and orders, data copied (every byte inverted when asked).
    virtual CXDeviceImage *copyImage(const CXDeviceImage *image, bool invert);
    virtual void putImage(CXDeviceImage *image, int16_t sx, int16_t sy, int16_t dx, int16_t dy,
                          uint16_t width, uint16_t height);
    virtual CXDeviceImage *getImage(CXDrawable drawable, int16_t x, int16_t y, uint16_t width,
                                    uint16_t height);
    // Answers the image's bit order after the call.
    virtual uint8_t setImageBitOrder(CXDeviceImage *image, uint8_t order);
    // Hot spots count from 1.
    virtual CXCursor createCursor(CXPixmap mask, CXPixmap source, uint16_t width, uint16_t height,
                                  uint16_t hotX, uint16_t hotY, const CXColor *colours,
                                  uint16_t count);
    virtual void freeCursor(CXCursor cursor);
    virtual CXRegion createRegion();
    virtual void destroyRegion(CXRegion region);
    virtual void unionRectWithRegion(const CXRect &rect, CXRegion source, CXRegion dest);
    virtual void subtractRegion(CXRegion a, CXRegion b, CXRegion dest);
    virtual void setClipOrigin(int16_t x, int16_t y);
    virtual void setClipRegion(CXRegion region);
    virtual void setFunction(uint16_t function);
    virtual uint32_t drawableToId(CXDrawable drawable);
    virtual bool idToPixmap(uint32_t id, CXPixmap &pixmap);
    virtual bool idToWindow(uint32_t id, CXWindow &window);
    // which: the property code of beepLoudness, beepPitch or beepDuration.
    // The value goes into out as text.
    virtual void getBeep(uint16_t which, std::string &out);
    virtual void setBeep(uint16_t which, int32_t value);
    virtual void getVendorString(std::string &out);
    virtual uint16_t getBitmapPad();
    virtual CXWindow getRootWindow();
    // The back buffer the display keeps for the window, 0 for none.
    virtual CXWindow getBackBuffer(CXWindow) { return 0; }
    // The picture of a screen area (rect.x of -1: chosen by the user) made
    // into the image object; null when none was taken.
    virtual CXDeviceImage *snapshot(const CXRect &rect, CXWindow window, const char *displayName,
                                    CXImage *image);
    virtual void setBackdrop(const char *colour);
    virtual void clearBackdrop();
    virtual void hideMenubar();
    virtual void showMenubar();
    virtual void applyColormapLock();
    virtual bool allocColormapCell(CXColor &colour);
    virtual void freeColormapCell(CXColor &colour);
    virtual void queryColormap(CXColor *colours, uint16_t count);
    virtual void queryColormapCell(CXColor &colour);
    virtual void makePrivateColormap();
    virtual void storeColors();
    virtual void getPaletteColor(uint16_t index, CXColor &colour);
    virtual bool allocNearestColor(CXColor &colour, bool exact);
    // Writes the pixel into the colour record and answers it.
    virtual uint32_t allocColor(CXColor &colour);
    virtual void freeColor(CXColor &colour);
    virtual void queryColor(CXColor &colour);
    // The window system's own control colours (five), or null when it has none.
    virtual const CXColor *getSystemColors();
    // Keeps a window rectangle on the screen.
    virtual void boundRect(CXRect &rect, bool titlebar);
    // Redraws what was exposed; may run scripts.
    virtual void handleExposures();
    // True when the abort key was pressed since the last check.
    virtual bool checkAbortKey();
    virtual void waitConfigure(CXWindow window);
    virtual void waitReparent(CXWindow window);
    virtual void handleFocusOut();
    // Leaves x and y as they are on the plain device.
    virtual void queryMouse(int16_t &x, int16_t &y);
    // The modifier keys held now (also the X11 display's modifierState).
    virtual uint16_t queryModifiers();
    virtual void setMouse(int16_t x, int16_t y);
    // button 0: any button.  With currentState: whether it is down now;
    // otherwise whether a complete click of it is queued (consumed).
    virtual bool getMouseButton(uint16_t button, bool currentState);
    // Queues message for target, due at the absolute time, taking over the
    // parameter chain; it gets the next id, which becomes the value of the
    // result variable as decimal text.  A null target is refused and the
    // parameters freed.  Answers the id, 0 when refused.
    virtual uint32_t addMessage(CXObject *target, CXTextSpan message, double due,
                                CXArgNode *parameters);
    // Queues message for target due now with the next id (the result is not
    // touched) and the parameters first, then second (second only after a
    // first).  Answers the entry's index, or -1 when refused.
    virtual int64_t delayMessage(CXObject *target, CXTextSpan message,
                                 std::optional<std::string> first,
                                 std::optional<std::string> second);
    // Repeats until the time is up: sends due timer messages (one per pass;
    // with dispatch off only internal timers, idle ones held back), steps
    // moving objects, turns signals into messages and blocks in pollIO until
    // the next due time.  Runs scripts and may nest.  Answers true when
    // aborted (quit), false when the time ran out, waitBreak was set or,
    // with anyEvent, the poll served something.
    virtual bool wait(double seconds, bool dispatch, bool anyEvent);
    // kind 0 to 9: all, mouseDown, mouseUp, keyDown, keyUp, autoKey, disk,
    // activate, highLevel, system.
    virtual void flushEvents(uint16_t kind);
    // Rebuilds the menus of the menubar group's buttons.
    virtual void updateMenubar();

    // Pending messages.

    // An internal timer (id 0) due delayMs from now.  An existing entry of
    // the same target and the same name pointer (names are compared by
    // identity) is only re-timed, so one timer of a kind exists per object.
    void addTimer(CXObject *target, const char *message, uint32_t delayMs);
    // Removes the entry at index with its parameters and name; the entries
    // after it keep their order.  An index past the end is ignored.
    void removePendingMessage(size_t index);
    // Removes the first entry with this id; nothing when none has it.
    void cancelMessage(uint32_t id);
    // Removes every entry of target, or only those whose name pointer is
    // message when one is given.  Called when an object goes away.
    void cancelMessages(CXObject *target, const char *message = nullptr);
    // "id,due,message,long id of the target" for each message with an id,
    // in queue order, lines separated by LF.
    void listPendingMessages(std::string &out) const;
    // Sends at most one due message (see wait), then steps moving objects.
    // now is brought up to date after a send; wake is lowered to the next due
    // time, or to now when a second message is already due.  Runs scripts:
    // the handler may queue, cancel or wait again.
    void sendDueMessages(double &now, double &wake, bool dispatch);

    size_t pendingCount() const { return pending.size(); }
    const CXPendingMessage &pendingAt(size_t index) const { return pending[index]; }

    // Moving objects.

    // Starts moving control along the path of count points (taking the path
    // over), its centre on each point in turn; a running move of the same
    // control ends first.  duration (seconds) sets the speed; 0 (or less)
    // moves at moveSpeed pixels per second and is set to the time the path
    // takes.  Unless callerWaits, "moveStopped" is sent to the control at the
    // end.  The control is placed on the first point at once (setRect,
    // redrawRect).  A path of fewer than two points is refused: false, and
    // duration is set to 0.
    bool addMovingObject(CXObject *control, std::unique_ptr<CXPoint[]> path, uint16_t count,
                         double &duration, bool callerWaits);
    // Ends the move of control, if any; with placeAtEnd the control is first
    // placed with its centre on the path's last point.  No message is sent.
    void stopMoving(CXObject *control, bool placeAtEnd);
    // The long ids of the moving controls, in the order their moves began,
    // lines separated by LF.
    void listMovingControls(std::string &out) const;
    // Moves every moving control to where it should be at now, holding them
    // while lockMoves is set, and sends "moveStopped" (unless the mover
    // waits) to each that reached the end of its path, after all were
    // stepped.  wake is lowered to syncRate milliseconds after now.  Redraws
    // and runs scripts.
    void stepMovingObjects(double now, double &wake);
    bool hasMovingObjects() const { return movingObjects != nullptr; }
    bool isMoving(const CXObject *control) const { return findMove(control) != nullptr; }

    // Sends "signal" with "1" once per counted SIGUSR1, then with "2" once
    // per SIGUSR2, to signalTarget(); runs scripts.
    void handleSignals();

    // The pixel at x, y by the image's bits per pixel (1 with several planes,
    // 2, 4, 8, 16, 32); 0 outside the image.
    uint32_t getImagePixel(const CXDeviceImage *image, int32_t x, int32_t y) const;
    const CXPixelLayout &getPixelLayout() const { return pixelLayout; }

    // Set (by closing a modal stack) to make the running wait return at once.
    void setWaitBreak() { waitBreak = true; }

    // Colours.  Every colour a script names goes through these parsers.  They
    // answer false for a text that is no colour and then leave every output
    // as it was, so a failed setting keeps the previous colour and name.  On
    // success they set red, green, blue (16 bits, an 8-bit c as c * 257) and
    // flags 7, and leave the pixel alone.

    // "#" with 1 to 4 hexadecimal digits per component, or a name of the
    // built-in table (case and white space ignored).
    static bool parseColorName(CXTextSpan text, CXColor &colour);
    // Every form: "red,green,blue" (each clamped to 0..255), a palette
    // number (1 to 256; below counts as 1, above as 256), or parseColorName's;
    // a text that begins with a number and holds anything after the one or
    // three numbers is no colour.  name becomes the text as written for a name or "#" form, empty for
    // numbers.
    static bool parseColor(CXTextSpan text, CXColor &colour, std::string &name);
    // One colour per line into the first count entries: an empty line, or a
    // line past the text's end, leaves its entry unset (flags 0, no name);
    // lines past count are ignored.  All or nothing: when a line fails, no
    // entry changes.  names may be null.
    static bool parseColorList(CXTextSpan text, CXColor *colours, std::string *names,
                               size_t count);
    // The colorNames function: the built-in names in table order, LF between.
    static void listColorNames(CXEvalContext &context);
    // The colormap property: "fixed" unless the visual is PseudoColor, then
    // one line per cell (its name, else "r,g,b" of the high bytes), each
    // ending in LF.  Reads the colormap copy from the display first when
    // it has none.
    void getColormapProperty(CXEvalContext &context);
    // Sets the cells from a colour list and stores them on the display; false
    // unless PseudoColor or when the list does not parse (cells unchanged).
    bool setColormapProperty(CXTextSpan text);
    // The colour of the pixel at x, y of the window (0: the root).  With an
    // output record the colour goes there; without, it becomes the brush
    // colour while Control is held, else the pen colour, releasing the one
    // it replaces.  False when the display could not read the pixel.
    bool pickScreenColor(CXWindow window, int16_t x, int16_t y, CXColor *colour);

protected:
    // The wait's window-system steps: handle the events that arrived, and
    // the descriptor of the connection to block on (-1: none).  The plain
    // device has neither.  Without dispatch, input events are held back for
    // a later dispatching wait; abort is set when the abort keys were
    // pressed.  Answers how many input or window-manager events were
    // processed (with anyEvent it stops after the first).  May run scripts.
    virtual int dispatchPendingEvents(bool dispatch, bool anyEvent, bool &abort) {
        (void)dispatch;
        (void)anyEvent;
        abort = false;
        return 0;
    }
    virtual int connectionDescriptor() { return -1; }
    // Moves the entry out of the queue; the entries after it keep their order.
    CXPendingMessage takePendingMessage(size_t index);
    CXMovingList *findMove(const CXObject *control) const;
    // Puts the control's top-left corner at x, y (keeping its size) and
    // redraws the old and new places; false when it stood there already.
    bool placeControl(CXObject *control, int32_t x, int32_t y);
    // The extent, duration and goal of the move's current segment.
    void startSegment(CXMovingList &move);
    // Reads the colormap into colormapCells (with names and use counts of
    // the same size) unless it was read already.
    void ensureColormapCopy();

    std::vector<CXPendingMessage> pending; // unordered; grows geometrically
    CXMovingList *movingObjects = nullptr;
    uint32_t nextMessageId = 0; // last id given; ids skip 0 when they wrap
    double lockedStepTime = 0;  // time of the last step under lockMoves, else 0

    // Copy of a PseudoColor colormap, filled by the display.
    std::vector<CXColor> colormapCells;
    std::vector<std::string> cellNames; // empty: no name
    std::vector<int16_t> cellUseCounts;
    bool ownColormap = false;
    bool allCellsUsable = false;
    bool colormapFull = false;

    bool waitBreak = false;
    CXPixelLayout pixelLayout;
};

// The setter of the global colour properties: parses the context's text as a
// colour (CXUIDC::parseColor), allocates it on screen and stores pixel and
// components into colour and the name (or none) into name; the previous
// pixel is not freed.  A text that is no colour logs execution error 382 at
// line and column with the text and changes nothing.
constexpr uint16_t EE_COLOR_BAD = 382;
bool colorFromText(CXColor &colour, std::string &name, CXEvalContext &context, uint16_t line,
                   uint16_t column);

// The cursors by number, 0 where the display has none: 0 invisible, 1 arrow,
// 2 brush, 3 spray, 4 eraser, 5 bucket, 6 busy, 7 cross, 8 hand, 9 I-beam,
// 10 dropper, 11 pencil, 13 plus, 14 watch, 15 help, 16 to 23 the turning
// busy cursors.  The display builds them (resetCursors) and owns them.
constexpr uint32_t CURSOR_COUNT = 24;
extern CXCursor cursorTable[CURSOR_COUNT];
// The cursor the cursor property made from an image (0: none); the image
// code replaces and frees it.
extern CXCursor customCursor;
