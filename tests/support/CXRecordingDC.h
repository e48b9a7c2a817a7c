// A drawing device for tests: each drawing call becomes one line of text
// ("fillRect 10,20,30,40"), so a test can compare what an object drew, and
// in which order, with the lines it expects.
#pragma once

#include "CXDC.h"

#include <string>
#include <vector>

// Turns the calls an object makes on its device into a log and paints nothing. The overrides
// format their arguments with num and str and hand the finished line to add, so the order in lines
// is the order of the calls. Clip, font and colours are not remembered; they show up only as
// lines. Queries are answered from public fields, which a test sets before it runs the drawing
// code. Some overrides leave arguments out of their line, so equal logs do not prove equal calls.
class CXRecordingDC : public CXDC {
public:
    std::vector<std::string> lines;
    // What the queries answer.
    bool cardBorders = true;
    // Reading the depth or a text width leaves no line, unlike wantsCardBorders, so code may
    // measure as often as it likes without changing the log.
    uint16_t depth = 1;
    uint16_t widthPerByte = 1;

    // The lines joined by LF.
    std::string text() const {
        std::string out;
        for (const std::string &line : lines) {
            // An empty out marks the first line, which works because recorded lines begin with the
            // call's name and so are not empty.
            if (!out.empty()) out += '\n';
            out += line;
        }
        return out;
    }
    // Drops the log only; the answers set for the queries stay.
    void clear() { lines.clear(); }

    bool wantsCardBorders() override {
        add("wantsCardBorders");
        return cardBorders;
    }
    void beginCard(const CXRect &rect) override { add("beginCard " + str(rect)); }
    void endCard() override { add("endCard"); }
    void setClip(const CXRect &rect) override { add("setClip " + str(rect)); }
    void clearClip() override { add("clearClip"); }
    uint16_t getDepth() override { return depth; }
    uint16_t textWidth(CXFont *, const char *, uint32_t length) override {
        // Counts bytes, not characters, and ignores the font: 5 bytes at widthPerByte 6 give 30.
        // The cast wraps above 65535.
        return uint16_t(length * widthPerByte);
    }
    void setFont(CXTextSpan name, uint16_t size, uint16_t style, CXFont *) override {
        add("setFont " + std::string(name.view()) + " " + num(size) + " " + num(style));
    }
    void setForeground(const CXColor &c) override { add("setForeground " + str(c)); }
    void setBackground(const CXColor &c) override { add("setBackground " + str(c)); }
    void setDashes(uint16_t offset, const uint8_t *dashes, uint16_t count) override {
        std::string line = "setDashes " + num(offset);
        // Offset 0 with dashes 4 and 2 gives "setDashes 0 4,2"; a count of 0 leaves "setDashes 0".
        for (uint16_t i = 0; i < count; ++i) line += (i ? "," : " ") + num(dashes[i]);
        add(line);
    }
    void setFillStyle(uint16_t style, CXPixmap pattern, int16_t x, int16_t y) override {
        add("setFillStyle " + num(style) + " " + num(pattern) + " " + num(x) + "," + num(y));
    }
    void setLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join) override {
        add("setLineAttributes " + num(width) + " " + num(style) + " " + num(cap) + " " + num(join));
    }
    void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) override {
        add("drawLine " + num(x1) + "," + num(y1) + "," + num(x2) + "," + num(y2));
    }
    void drawLines(const CXPoint *points, uint16_t count) override { add("drawLines " + str(points, count)); }
    void drawSegments(const CXSegment *segments, uint16_t count) override {
        std::string line = "drawSegments";
        for (uint16_t i = 0; i < count; ++i) {
            const CXSegment &s = segments[i];
            line += " " + num(s.x1) + "," + num(s.y1) + "," + num(s.x2) + "," + num(s.y2);
        }
        add(line);
    }
    void drawText(int16_t x, int16_t y, const char *text, uint32_t length, CXFont *, bool imageText) override {
        // Takes exactly length bytes, so the text needs no NUL. An LF inside it would look like a
        // line break in text().
        add(std::string(imageText ? "drawImageText " : "drawText ") + num(x) + "," + num(y) + " " +
            std::string(text, length));
    }
    void drawRect(const CXRect &rect) override { add("drawRect " + str(rect)); }
    void fillRect(const CXRect &rect) override { add("fillRect " + str(rect)); }
    void fillRects(const CXRect *rects, uint16_t count) override {
        std::string line = "fillRects";
        for (uint16_t i = 0; i < count; ++i) line += " " + str(rects[i]);
        add(line);
    }
    void fillPolygon(const CXPoint *points, uint16_t count) override { add("fillPolygon " + str(points, count)); }
    void drawRoundRect(const CXRect &rect, uint16_t radius) override {
        add("drawRoundRect " + str(rect) + " " + num(radius));
    }
    void fillRoundRect(const CXRect &rect, uint16_t radius) override {
        add("fillRoundRect " + str(rect) + " " + num(radius));
    }
    void drawArc(const CXRect &oval, int16_t start, int16_t angle) override {
        add("drawArc " + str(oval) + " " + num(start) + " " + num(angle));
    }
    void fillArc(const CXRect &oval, int16_t start, int16_t angle) override {
        add("fillArc " + str(oval) + " " + num(start) + " " + num(angle));
    }
    void drawImage(CXPixmap mask, CXPixmap pixmap, int16_t sx, int16_t sy, uint16_t width, uint16_t height,
                   int16_t dx, int16_t dy, CXDrawable, uint16_t function) override {
        // Order: mask, pixmap, source x,y,width,height, destination x,y, function. The drawable is
        // not recorded.
        add("drawImage " + num(mask) + " " + num(pixmap) + " " + num(sx) + "," + num(sy) + "," + num(width) +
            "," + num(height) + " " + num(dx) + "," + num(dy) + " " + num(function));
    }
    void drawEps(double, double, double, double, double, int16_t, int16_t, CXTextSpan, const char *, uint32_t,
                 const char *, uint32_t, CXTextSpan, uint16_t, uint16_t, CXFont *, const CXRect &rect) override {
        // Only the target rectangle is kept, so a change in the other arguments goes unnoticed
        // here.
        add("drawEps " + str(rect));
    }
    // The first rectangle is left out; only dest is recorded.
    void drawPict(const uint8_t *, const CXRect &, const CXRect &dest) override { add("drawPict " + str(dest)); }

private:
    void add(std::string line) { lines.push_back(std::move(line)); }
    template <class T>
    static std::string num(T value) {
        // Narrow integers are promoted to int, so a uint8_t of 4 prints as "4" and not as a
        // character.
        return std::to_string(value);
    }
    static std::string str(const CXRect &r) {
        return num(r.x) + "," + num(r.y) + "," + num(r.width) + "," + num(r.height);
    }
    static std::string str(const CXColor &c) { return num(c.red) + "," + num(c.green) + "," + num(c.blue); }
    static std::string str(const CXPoint *points, uint16_t count) {
        std::string out;
        // Points 1,2 and 3,4 give "1,2 3,4". A count of 0 gives an empty string, so drawLines then
        // logs its name with a trailing space, while fillRects with no rectangles logs none.
        for (uint16_t i = 0; i < count; ++i) out += (i ? " " : "") + num(points[i].x) + "," + num(points[i].y);
        return out;
    }
};
