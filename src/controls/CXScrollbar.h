// The scrollbar control: the scroll bar (arrows, trough and thumb), the scale
// (a slider) and the progress bar, which share one value model.  Fields and
// groups embed scrollbars of their own and read their position.
#pragma once

#include "CXControl.h"

#include <cstdint>
#include <string>

class CXEvalContext;
template <class T> class CXPropertyTable;

// Flag-word bits of a scrollbar (the common ones are the object's).
constexpr uint32_t SF_HORIZONTAL = 0x00000001;
constexpr uint32_t SF_ORIENTATION = 0x00000007; // bits 0-2; 1 is horizontal
constexpr uint32_t SF_VALUES = 0x00004000;      // the record carries the four values
constexpr uint32_t SF_SCALE = 0x00008000;
constexpr uint32_t SF_RANGE = 0x00010000;       // the record carries the range and number format
constexpr uint32_t SF_SHOW_VALUE = 0x00020000;
constexpr uint32_t SF_PROGRESS = 0x00040000;
// State-word bit: the thumb is being dragged.
constexpr uint32_t SS_DRAGGING = 0x00002000;

// The part of the scrollbar a press is on (scrollbarMode).
enum ScrollbarPart : uint16_t {
    SP_NONE = 0, // nothing, or the thumb
    SP_BEGINNING = 1,
    SP_END = 2,
    SP_LINE_DEC = 3,
    SP_LINE_INC = 4,
    SP_PAGE_DEC = 5,
    SP_PAGE_INC = 6,
};

// There is one pointer, so one scrollbar at most is pressed: the part it is
// pressed on, and its thumbPosition when a thumb drag began.
extern uint16_t scrollbarMode;
extern double scrollbarDragValue;

constexpr double SCROLLBAR_DEFAULT_END = 65535.0;
// The 16-bit range the record stores values in.
constexpr double SCROLLBAR_STORED_RANGE = 65535.0;

class CXScrollbar : public CXControl {
public:
    // 20 by 20, traversalOn, horizontal; thumbSize and pageInc 8192, lineInc
    // 512, range 0 to 65535.
    CXScrollbar();
    // The values, the range with its texts and the number format.
    CXScrollbar(const CXScrollbar &other);
    // A pressed scrollbar that goes away leaves no part pressed.
    ~CXScrollbar() override;

    ChunkType getType() const override { return CT_SCROLLBAR; }
    const char *getTypeName() const override { return "scrollbar"; }
    // Looks' standard thicknesses (16 Macintosh, 20 the others) follow the
    // look in force, then the control's open and the bar thickness.
    void open() override;
    // The arrow, page and Home/End keys step or jump the value.  Sends
    // messages, so scripts run.
    bool onKeyDown(CXTextSpan keyText, uint32_t keysym) override;
    // Drags the thumb while dragging.  Runs scripts.
    bool onMouseMove(int16_t x, int16_t y) override;
    // A press on an arrow, a page area or the thumb; Shift on an arrow goes
    // to that end.  Steps at once; runs scripts and arms the repeat timer.
    bool onMouseDown(uint16_t button) override;
    bool onMouseUp(uint16_t button) override;
    bool onDoubleDown(uint16_t button) override;
    bool onDoubleUp(uint16_t button) override;
    // "internal" and "internal2" drive the auto-repeat; each step waits for
    // display events first, so it runs scripts.
    ExecStatus onTimer(CXTextSpan message, CXArgNode *parameters) override;
    void setRect(const CXRect &rect) override;
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    // Numbers that are no finite numbers are refused (error 320).  Setting a
    // value sends the scrollbar's message; runs scripts and redraws.
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;
    void draw(CXDC &dc, const CXRect &dirty) override;
    // Tag 15 and the record; 0 success, 2 failure.
    int save(CXStream *stream) override;
    CXControl *clone(bool attachIt, uint16_t placement) override;

    // A scrollbar for a group or a field to embed: a copy of the template
    // (or of source) owned by owner, sending no messages, without traversal
    // and with the owner's threeD and disabled flags.
    static CXScrollbar *makeEmbedded(CXControl &owner);
    static CXScrollbar *copyEmbedded(const CXScrollbar &source, CXControl &owner);

    // The record after tag 15; 0 or the stream's failure.  Values that are
    // not finite become the defaults, sizes are never negative.
    int load(CXStream *stream, const char *version);

    // --- What fields and groups use on their embedded scrollbars (nothing
    // is clamped, no message is sent)

    void getThumbPosition(double &position) const { position = thumbPosition; }
    double getThumbPosition() const { return thumbPosition; }
    void setScrollValues(double position, double size, double lineIncrement, double end);
    // Redraws only where the thumb was and is.  Redraws.
    void moveThumb(double position);
    uint16_t getThickness() const { return rect.width < rect.height ? rect.width : rect.height; }

    // --- Values and geometry

    // Clamps into the range, stores, redraws and sends message with the new
    // value (and "scrollbarDrag" when that is not handled).  Runs scripts:
    // the scrollbar may be closed afterwards.
    void setValue(double value, const char *message);
    CXRect getBarRect() const;
    CXRect getThumbRect(double value) const;
    void computeBarThickness();
    void updateDisabledState();
    void resetRange();

    double getThumbSize() const { return thumbSize; }
    double getLineInc() const { return lineInc; }
    double getPageInc() const { return pageInc; }
    double getStartValue() const { return startValue; }
    double getEndValue() const { return endValue; }
    uint16_t getBarThickness() const { return barThickness; }
    bool isHorizontal() const { return (flags & SF_ORIENTATION) == SF_HORIZONTAL; }
    bool isScale() const { return (flags & SF_SCALE) != 0; }
    bool isProgress() const { return (flags & SF_PROGRESS) != 0; }
    bool isScrollBar() const { return !(flags & (SF_SCALE | SF_PROGRESS)); }
    // The value as the scrollbar shows and sends it, in its number format.
    std::string formatValue(double value) const;

    // Redraws the arrow square of part 3 or 4.  Redraws.
    void redrawArrow(uint16_t part);
    // The part of the bar at a coordinate along it (x for a horizontal
    // bar, y for a vertical one), Shift turning the arrows into their ends;
    // SP_NONE on the thumb.
    uint16_t partAt(int32_t along, bool shift) const;

private:
    friend struct CXScrollbarProps;

    // The orientation bits follow the rect: horizontal exactly when wider
    // than high.
    void followRectOrientation();
    // Whether a press may go on: still open after the messages a step sent.
    bool stillOpen() const { return openCount != 0; }
    // One step of a held arrow or page area; ends the press when the page
    // step reached the pointer.  Runs scripts.
    void stepPressedPart();
    // The owner that embeds the scrollbar scrolls to its value.  May redraw
    // and send "scrollbarDrag" to the owner.
    void informOwner();
    // Ends a press whose release the engine never saw.
    void endPress();
    // The redraw of setValue between the old and the new position.
    void redrawValueChange(double oldValue);
    // The value under a pointer coordinate along the bar, for the middle
    // button's jump.
    double valueAtPointer(int32_t along) const;
    // The drag's new value for a pointer moved by d along the bar.
    double dragValue(int32_t d) const;
    // The length along the bar and the thickness across it of the bar rect.
    int32_t barLength(const CXRect &bar) const { return isHorizontal() ? bar.width : bar.height; }
    int32_t barAcross(const CXRect &bar) const { return isHorizontal() ? bar.height : bar.width; }
    int32_t barStart(const CXRect &bar) const { return isHorizontal() ? bar.x : bar.y; }
    // Whether a redraw of the thumb area needs the objects behind.
    bool redrawsBehind() const;

    // Drawing (CXScrollbar_draw.cpp).
    // The owner of the field that embeds this scrollbar; null for any
    // other scrollbar.
    CXObject *fieldSurroundings() const;
    void drawTrough(CXDC &dc, const CXRect &inner);
    void drawArrows(CXDC &dc, const CXRect &bar);
    void drawArrow(CXDC &dc, const CXRect &square, uint16_t direction, bool pressed);
    void drawProgress(CXDC &dc, const CXRect &inner);
    void drawMacProgress(CXDC &dc, const CXRect &inner);
    void drawThumb(CXDC &dc, const CXRect &thumb);
    void drawThumbGrip(CXDC &dc, const CXRect &thumb);
    void drawScale(CXDC &dc, const CXRect &inner, const CXRect &thumb);
    void drawMacScale(CXDC &dc, const CXRect &thumb);
    void drawValueText(CXDC &dc, const CXRect &bar, const CXRect &thumb);
    void drawFrame(CXDC &dc, const CXRect &bar);

    double thumbPosition = 0;
    double thumbSize = 8192;
    double lineInc = 512;
    double pageInc = 8192;
    uint16_t barThickness = 20;
    uint16_t formatWidth = 0;
    uint16_t formatMaxDecimals = 0;
    uint16_t formatMinDecimals = 0;
    // The texts a script gave for the range; empty when the default.
    std::string startText;
    std::string endText;
    double startValue = 0;
    double endValue = SCROLLBAR_DEFAULT_END;
    // Where the pointer is during a press; lastMouseX and lastMouseY keep
    // the press point while the thumb is dragged.
    int16_t dragX = -1;
    int16_t dragY = -1;
};

// The scrollbar's rows, which tests read for its defaults.
const CXPropertyTable<CXScrollbar> &scrollbarPropertyTable();

// Pointer events on the scrollbars a group or a field embeds.  horizontal
// and vertical are the owner's scrollbars that show (null for one that
// does not); the owner's state bits CS_HSCROLL_MOUSE and CS_VSCROLL_MOUSE
// say which one holds the mouse between a press and its release.  Each
// answers whether a scrollbar took the event; the owner then reads its
// scrollbars (readScrollbars), which may scroll and redraw it.
struct CXEmbeddedScrollbars {
    CXControl &owner;
    CXScrollbar *horizontal;
    CXScrollbar *vertical;

    CXScrollbar *at(int16_t x, int16_t y) const;
    CXScrollbar *holding() const;
    // The holding scrollbar follows every move; otherwise the one under
    // the point hears of it.
    bool move(int16_t x, int16_t y);
    bool press(int16_t x, int16_t y, uint16_t button);
    bool release(uint16_t button);
    bool doubleClick(int16_t x, int16_t y, uint16_t button, bool down);
    // Empties the slot and lets go of the mouse the scrollbar held; one
    // that is handling an event of the routing now is closed and freed
    // once the routing returns.
    static void discard(CXControl &owner, CXScrollbar *&slot, bool vertical);
};
