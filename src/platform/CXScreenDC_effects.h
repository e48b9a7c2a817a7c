// Visual effects on the X11 display: each frame of a transition is composed
// in memory from the picture shown before and the one to end on, one copy
// per row (or per column unit for the dissolve), and put in one request.
#pragma once

#include "CXGeometry.h"
#include "CXUIDC.h"

#include <cstdint>

class CXCard;
class CXScreenDC;

// Codes of the effect words, directions and destinations, as the visual
// effect command queues them.
enum CXEffectCode : uint16_t {
    EFFECT_BARN_DOOR = 13,
    EFFECT_CHECKERBOARD = 15,
    EFFECT_DISSOLVE = 16,
    EFFECT_IRIS = 17,
    EFFECT_PLAIN = 18,
    EFFECT_PUSH = 19,
    EFFECT_REVEAL = 20,
    EFFECT_SCROLL = 21,
    EFFECT_SHRINK = 22,
    EFFECT_STRETCH = 23,
    EFFECT_VENETIAN_BLINDS = 24,
    EFFECT_WIPE = 26,
    EFFECT_ZOOM = 27,
};
enum CXEffectDirection : uint16_t {
    DIRECTION_CLOSE = 2,
    DIRECTION_OPEN = 3,
    DIRECTION_IN = 4,
    DIRECTION_OUT = 5,
    DIRECTION_DOWN = 6,
    DIRECTION_LEFT = 7,
    DIRECTION_RIGHT = 8,
    DIRECTION_UP = 9,
    DIRECTION_BOTTOM = 10,
    DIRECTION_CENTER = 11,
    DIRECTION_TOP = 12,
};
enum CXEffectDestination : uint16_t {
    DESTINATION_BLACK = 36,
    DESTINATION_CARD = 37,
    DESTINATION_GRAY = 38,
    DESTINATION_INVERSE = 39,
    DESTINATION_WHITE = 40,
};

// How long an effect lasts in milliseconds: the effect rate divided by the
// speed (29 very slow to 33 very fast), twice that for the dissolve.  0
// for a speed below very slow (the word "very" alone): such an effect shows
// its destination at once.
uint32_t effectDuration(uint16_t effect, uint16_t speed, uint32_t rate);

// The part of the window an effect plays over: the changed area within the
// card as the window shows it, whose top is the window's scroll offset
// and whose height is shortened by it.  Empty when nothing of the area
// shows.
CXRect effectRectangle(const CXRect &changed, const CXRect &card, int32_t scroll);

// The frames of one effect over three images of one pixel layout: the
// start picture, the destination and the frame put on the window.  Every
// copy is bounded by the smallest of the three, so images of different
// sizes never read or write past a row.  The images are borrowed.
class CXEffectFrames {
public:
    // Fails (ready false) when a pixel is not a whole number of bytes or the
    // three images differ in pixel size: the effect then shows its
    // destination at once.
    CXEffectFrames(uint16_t effect, uint16_t direction, const CXDeviceImage *from, const CXDeviceImage *to,
                   CXDeviceImage *frame);
    bool ready() const { return unit != 0; }
    // The zoom's outlines grow from or shrink toward this point (image
    // coordinates), dashed in these two pixels.
    void setZoom(int32_t pointerX, int32_t pointerY, uint32_t black, uint32_t white);
    // Composes the frame at t of duration milliseconds (t is clamped to it)
    // when it differs from the one composed last; false when nothing
    // changed.  The frame at duration is the destination.  Times must grow
    // between calls for the zoom's trail of outlines.
    bool compose(uint32_t t, uint32_t duration);
    // The width and height every copy is bounded by.
    uint16_t width() const { return w; }
    uint16_t height() const { return h; }

private:
    // The step the effect is at: frames of one stage look alike.
    uint32_t stageAt(uint32_t t, uint32_t duration) const;
    void composeStage(uint32_t t, uint32_t duration);
    // Copies columns [x, x + n) of row sy of the image into row y of the
    // frame at column dx; clipped to the bounds.
    void copySpan(const CXDeviceImage *image, int32_t sy, int32_t sx, int32_t n, int32_t y, int32_t dx);
    void copyRow(const CXDeviceImage *image, int32_t sy, int32_t y) { copySpan(image, sy, 0, w, y, 0); }
    void dissolveRow(int32_t y, uint32_t phases);
    void checkerRow(int32_t y, uint32_t sweep);
    void drawZoomOutline(const CXRect &box);
    void putPixel(int32_t x, int32_t y, uint32_t pixel);

    uint16_t effect;
    uint16_t direction;
    const CXDeviceImage *from;
    const CXDeviceImage *to;
    CXDeviceImage *frame;
    uint16_t w = 0;
    uint16_t h = 0;
    uint32_t unit = 0;  // bytes per pixel
    uint32_t lastStage = UINT32_MAX;
    // The zoom: the pointer, the dash pixels and the ring of the newest
    // outlines (at most five stay visible).
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    uint32_t black = 0;
    uint32_t white = 0;
    CXRect ring[5];
    uint32_t ringCount = 0;
};

// Plays effects over an area of a stack window: the start picture is read
// once from the window's back buffer (which still holds what the window
// shows), the card is drawn into the buffer and read back as the
// destination, and each step puts one composed frame.  Only reads the
// server at set-up.
class CXEffectPlayer {
public:
    CXEffectPlayer(CXScreenDC &display, CXWindow window, CXCard *card, const CXRect &area);
    ~CXEffectPlayer();
    CXEffectPlayer(const CXEffectPlayer &) = delete;
    CXEffectPlayer &operator=(const CXEffectPlayer &) = delete;

    // Sets one effect up; false when its frames cannot be composed here
    // (then finish alone shows the destination).  Draws the card.
    bool start(uint16_t effect, uint16_t direction, uint16_t destination);
    // Puts the frame at t when it changed; true when it drew.
    bool step(uint32_t t, uint32_t duration);
    // Puts the destination; it is the start picture of the next effect.
    void finish();

    // An exposure of the stack window while an effect plays: the exposed
    // part of the effect's area gets the frame the window showed last, the
    // rest the back buffer, so nothing of the destination shows before its
    // frame.  False when no effect plays on that window.
    static bool redrawExposed(CXWindow window, const CXRect &exposed);

private:
    void release();
    // Puts the part of the image (covering the effect area) inside the
    // window rectangle.
    void putPart(CXDeviceImage *image, const CXRect &part);

    CXScreenDC &display;
    CXWindow window;
    CXCard *card;
    CXRect area;
    CXDeviceImage *shown = nullptr;  // what the window shows
    CXDeviceImage *destination = nullptr;
    CXDeviceImage *frame = nullptr;
    CXEffectFrames *frames = nullptr;
    // What the window shows inside the area: shown, then frame once a step
    // put one, then the destination.
    CXDeviceImage *onScreen = nullptr;
    // The player of the effect now playing (one at a time).
    static CXEffectPlayer *playing;
};
