// The drawing device: what the base operations answer, the colour records
// every device starts from, and a device that records what was drawn.
#include "CXDC.h"

#include "CXRecordingDC.h"
#include "CXUIDC.h"

#include <gtest/gtest.h>

namespace {

void expectGray(const CXColor &c, uint16_t level) {
    EXPECT_EQ(c.red, level);
    EXPECT_EQ(c.green, level);
    EXPECT_EQ(c.blue, level);
}

// Every drawing operation once, through the base interface.
void drawEverything(CXDC &dc) {
    // Four different numbers, so that a swapped field would show up in the recorded text.
    const CXRect r{1, 2, 3, 4};
    const CXPoint points[2] = {{1, 2}, {3, 4}};
    const CXSegment segment{1, 2, 3, 4};
    const uint8_t dashes[2] = {4, 2};
    dc.beginCard(r);
    dc.setClip(r);
    dc.setFont("Helvetica", 12, 0x55, nullptr);
    dc.setForeground(dc.getBlack());
    dc.setBackground(dc.getWhite());
    dc.setDashes(0, dashes, 2);
    dc.setFillStyle(2, 0, 0, 0);
    dc.setLineAttributes(0, 1, 1, 0);
    dc.drawLine(0, 0, 5, 5);
    dc.drawLines(points, 2);
    dc.drawSegments(&segment, 1);
    // The last argument selects the variant: with true the recording device writes drawImageText.
    dc.drawText(1, 10, "hi", 2, nullptr, true);
    dc.drawRect(r);
    dc.fillRect(r);
    dc.fillRects(&r, 1);
    dc.fillPolygon(points, 2);
    dc.drawRoundRect(r, 4);
    dc.fillRoundRect(r, 4);
    dc.drawArc(r, 0, 90);
    dc.fillArc(r, 90, 180);
    // The record keeps these arguments in order except the ninth, the 1 before the final 3, which
    // the expected line "0 7 0,0,3,4 1,2 3" leaves out.
    dc.drawImage(0, 7, 0, 0, 3, 4, 1, 2, 1, 3);
    // No picture data is needed here: the text is empty and the pointer null, and the record shows
    // just the closing rectangle.
    dc.drawEps(0, 0, 0, 1, 1, 0, 0, "", "", 0, "", 0, "Times", 10, 0, nullptr, r);
    dc.drawPict(nullptr, r, r);
    dc.clearClip();
    dc.endCard();
}

}  // namespace

TEST(DrawingDevice, BaseAndPlainDisplayAcceptEveryCallAndDrawNothing) {
    CXDC base;
    CXUIDC plain;
    // The cast gives both list elements the type CXDC *, without which the braced list has no
    // single type to deduce. The calls then go through the base interface for both devices.
    for (CXDC *dc : {&base, static_cast<CXDC *>(&plain)}) {
        drawEverything(*dc);
        EXPECT_TRUE(dc->wantsCardBorders());
        EXPECT_EQ(dc->getDepth(), 1);
        // The answer without a font is a fixed 1, not a measure of the nine characters.
        EXPECT_EQ(dc->textWidth(nullptr, "wide text", 9), 1);
        expectGray(dc->getBlack(), 0);
        expectGray(dc->getWhite(), 0xffff);
        // Stored 8-bit levels widened by 257: 0x80 gives 0x8080, and 0xdc gives 0xdcdc below.
        expectGray(dc->getGray(), 0x8080);
        expectGray(dc->getBackground(), 0xdcdc);
    }
}

TEST(DrawingDevice, RecordingDeviceKeepsEachCallInOrder) {
    CXRecordingDC dc;
    drawEverything(dc);
    // One string holds the whole sequence, so a call added to or moved in drawEverything needs the
    // same change here. Lines are joined by newlines, with none after the last.
    EXPECT_EQ(dc.text(),
              "beginCard 1,2,3,4\n"
              "setClip 1,2,3,4\n"
              "setFont Helvetica 12 85\n"
              "setForeground 0,0,0\n"
              "setBackground 65535,65535,65535\n"
              "setDashes 0 4,2\n"
              "setFillStyle 2 0 0,0\n"
              "setLineAttributes 0 1 1 0\n"
              "drawLine 0,0,5,5\n"
              "drawLines 1,2 3,4\n"
              "drawSegments 1,2,3,4\n"
              "drawImageText 1,10 hi\n"
              "drawRect 1,2,3,4\n"
              "fillRect 1,2,3,4\n"
              "fillRects 1,2,3,4\n"
              "fillPolygon 1,2 3,4\n"
              "drawRoundRect 1,2,3,4 4\n"
              "fillRoundRect 1,2,3,4 4\n"
              "drawArc 1,2,3,4 0 90\n"
              "fillArc 1,2,3,4 90 180\n"
              "drawImage 0 7 0,0,3,4 1,2 3\n"
              "drawEps 1,2,3,4\n"
              "drawPict 1,2,3,4\n"
              "clearClip\n"
              "endCard");
}
