// The drawing device: every object draws itself through these operations, in
// card coordinates, so the same drawing code paints the screen and prints.
#pragma once

#include "CXTypes.h"

#include <cstdint>

class CXFont;

// One line of a drawSegments call.
struct CXSegment {
    int16_t x1 = 0;
    int16_t y1 = 0;
    int16_t x2 = 0;
    int16_t y2 = 0;
};

// An area of a picture given by its colours, for a device that cannot read
// an image's pixmaps back: width x height 0x00RRGGBB words row after row,
// and the mask's rows of maskBytesPerLine bytes, one bit a pixel with the
// leftmost pixel in the top bit (null: every pixel shown).
struct CXPictureColours {
    const uint32_t *rgb = nullptr;
    const uint8_t *mask = nullptr;
    uint32_t maskBytesPerLine = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// The display interface and the printer override what they draw; the base
// versions accept every call and draw nothing (textWidth and getDepth answer
// 1, wantsCardBorders true, wantsPictureColours false), which is what the
// no-display engine uses.
// The slot order below is fixed (31 entries counting the destructor).
// Angles are degrees counter-clockwise from three o'clock; line width 0 is the
// thinnest line; fill, line, cap, join styles and raster functions use the
// X11 numbering (fill 0 solid, 1 tiled, 2 stippled, 3 opaque stippled;
// raster function 3 copy).
class CXDC {
public:
    CXDC();
    virtual ~CXDC();

    CXDC(const CXDC &) = delete;
    CXDC &operator=(const CXDC &) = delete;

    virtual bool wantsCardBorders();
    // Bracket the drawing of one card; the printer places the card on the page.
    virtual void beginCard(const CXRect &cardRect);
    virtual void endCard();
    virtual void setClip(const CXRect &rect);
    virtual void clearClip();
    // Bits per pixel; images choose their rendering by it.
    virtual uint16_t getDepth();
    virtual uint16_t textWidth(CXFont *font, const char *text, uint32_t length);
    virtual void setFont(CXTextSpan name, uint16_t size, uint16_t style, CXFont *font);
    virtual void setForeground(const CXColor &colour);
    // Also the fill colour behind image text.
    virtual void setBackground(const CXColor &colour);
    virtual void setDashes(uint16_t offset, const uint8_t *dashes, uint16_t count);
    // pattern 0 selects the default stipple.
    virtual void setFillStyle(uint16_t style, CXPixmap pattern, int16_t x, int16_t y);
    virtual void setLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join);
    virtual void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    virtual void drawLines(const CXPoint *points, uint16_t count);
    virtual void drawSegments(const CXSegment *segments, uint16_t count);
    // y is the baseline; with imageText the text's box is filled in the
    // background colour first.
    virtual void drawText(int16_t x, int16_t y, const char *text, uint32_t length, CXFont *font,
                          bool imageText);
    virtual void drawRect(const CXRect &rect);
    virtual void fillRect(const CXRect &rect);
    virtual void fillRects(const CXRect *rects, uint16_t count);
    virtual void fillPolygon(const CXPoint *points, uint16_t count);
    virtual void drawRoundRect(const CXRect &rect, uint16_t radius);
    virtual void fillRoundRect(const CXRect &rect, uint16_t radius);
    virtual void drawArc(const CXRect &oval, int16_t start, int16_t angle);
    // A pie slice.
    virtual void fillArc(const CXRect &oval, int16_t start, int16_t angle);
    // Copies a pixmap area, through the one-bit mask when there is one.  The
    // source drawable is the stack drawable the image is shown on.
    virtual void drawImage(CXPixmap mask, CXPixmap pixmap, int16_t sx, int16_t sy, uint16_t width,
                           uint16_t height, int16_t dx, int16_t dy, CXDrawable source,
                           uint16_t function);
    // origin is the lower left of the EPS bounding box; the label font is used
    // by the screen for its placeholder.
    virtual void drawEps(double translateX, double translateY, double rotation, double scaleX,
                         double scaleY, int16_t originX, int16_t originY, CXTextSpan prolog,
                         const char *header, uint32_t headerLength, const char *page,
                         uint32_t pageLength, CXTextSpan fontName, uint16_t fontSize,
                         uint16_t fontStyle, CXFont *font, const CXRect &rect);
    // Pictures stored as PICT are not drawn by any device.
    virtual void drawPict(const uint8_t *picture, const CXRect &source, const CXRect &dest);
    // True on a device whose pictures cannot come from pixmaps (the printer
    // of a run without a display, whose pixmaps hold no pixels): images
    // then hand it their colours through drawPicture instead of drawImage.
    virtual bool wantsPictureColours();
    // The picture's area with its top left corner at x, y.
    virtual void drawPicture(const CXPictureColours &picture, int16_t x, int16_t y);

    const CXColor &getBlack() const { return black; }
    const CXColor &getWhite() const { return white; }
    const CXColor &getGray() const { return gray; }
    const CXColor &getBackground() const { return background; }

protected:
    // The devices allocate pixels for these when they open.
    CXColor black;
    CXColor white;
    CXColor gray;       // 50%: disabled text and arrows
    CXColor background; // light gray of cards and controls
};
