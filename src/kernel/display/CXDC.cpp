// The four colour records every drawing device starts from, and the base
// operations: they accept every call and draw nothing.
#include "CXDC.h"

namespace {

// Supplies the do-nothing drawing device that real devices derive from. Construction fills four
// gray colour records, which the getters hand out, and each drawing or state call returns without
// effect. The few queries answer with fixed values, so callers can run the same drawing code with
// no output behind it.
CXColor grayLevel(uint16_t level) {
    CXColor c;
    c.red = c.green = c.blue = level;
    // 7 is DoRed | DoGreen | DoBlue in X11, marking all three components as valid.
    c.flags = 7;
    return c;
}

} // namespace

// Levels are 16-bit, made by repeating an 8-bit value in both bytes: 0x80 becomes 0x8080, about
// half of 0xffff, and 0xdc becomes 0xdcdc, about 86%.
CXDC::CXDC()
    : black(grayLevel(0)), white(grayLevel(0xffff)), gray(grayLevel(0x8080)),
      background(grayLevel(0xdcdc)) {}

CXDC::~CXDC() = default;

bool CXDC::wantsCardBorders() { return true; }
void CXDC::beginCard(const CXRect &) {}
void CXDC::endCard() {}
void CXDC::setClip(const CXRect &) {}
void CXDC::clearClip() {}
uint16_t CXDC::getDepth() { return 1; }
// The answer is 1 for any text, even an empty one, and the font is never touched, so null is
// accepted.
uint16_t CXDC::textWidth(CXFont *, const char *, uint32_t) { return 1; }
void CXDC::setFont(CXTextSpan, uint16_t, uint16_t, CXFont *) {}
void CXDC::setForeground(const CXColor &) {}
void CXDC::setBackground(const CXColor &) {}
void CXDC::setDashes(uint16_t, const uint8_t *, uint16_t) {}
void CXDC::setFillStyle(uint16_t, CXPixmap, int16_t, int16_t) {}
void CXDC::setLineAttributes(uint16_t, uint16_t, uint16_t, uint16_t) {}
void CXDC::drawLine(int16_t, int16_t, int16_t, int16_t) {}
void CXDC::drawLines(const CXPoint *, uint16_t) {}
void CXDC::drawSegments(const CXSegment *, uint16_t) {}
void CXDC::drawText(int16_t, int16_t, const char *, uint32_t, CXFont *, bool) {}
void CXDC::drawRect(const CXRect &) {}
void CXDC::fillRect(const CXRect &) {}
void CXDC::fillRects(const CXRect *, uint16_t) {}
void CXDC::fillPolygon(const CXPoint *, uint16_t) {}
void CXDC::drawRoundRect(const CXRect &, uint16_t) {}
void CXDC::fillRoundRect(const CXRect &, uint16_t) {}
void CXDC::drawArc(const CXRect &, int16_t, int16_t) {}
void CXDC::fillArc(const CXRect &, int16_t, int16_t) {}
void CXDC::drawImage(CXPixmap, CXPixmap, int16_t, int16_t, uint16_t, uint16_t, int16_t, int16_t,
                     CXDrawable, uint16_t) {}
void CXDC::drawEps(double, double, double, double, double, int16_t, int16_t, CXTextSpan, const char *,
                   uint32_t, const char *, uint32_t, CXTextSpan, uint16_t, uint16_t, CXFont *,
                   const CXRect &) {}
void CXDC::drawPict(const uint8_t *, const CXRect &, const CXRect &) {}
// False keeps images on the drawImage path; a device that returns true must also override
// drawPicture.
bool CXDC::wantsPictureColours() { return false; }
void CXDC::drawPicture(const CXPictureColours &, int16_t, int16_t) {}
