// The PostScript printer: a drawing device that writes each card it is given
// into a print job (a temporary PostScript file) and hands the finished job
// to the print command.
#pragma once

#include "CXDC.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct CXDeviceImage;

// The settings a script reads and sets as the print global properties.
struct CXPrintSettings {
    bool cardBorders = false;
    bool colors = true;
    bool rowsFirst = true;
    bool rotated = false;
    double scale = 1.0;
    uint16_t paperWidth = 612;  // as set, unrotated
    uint16_t paperHeight = 792;
    uint16_t leftMargin = 72;
    uint16_t topMargin = 72;
    uint16_t rightMargin = 72;
    uint16_t bottomMargin = 72;
    uint16_t horizontalGutter = 36;
    uint16_t verticalGutter = 36;
};

class CXPrinterDC : public CXDC {
public:
    // One row of the font table: engine family, PostScript family and the
    // suffixes of plain, bold, italic and bold italic.
    struct FontRow {
        std::string fields[6];
    };

    CXPrinterDC();
    ~CXPrinterDC() override;

    // Opens a job, or one level deeper in the open one; false in secure
    // mode, when the temporary file cannot be made (error 373) or when the
    // job has failed.
    bool beginPrinting();
    // Ends one level of the job, or with force the whole job: the file is
    // finished, handed to the print command unless the job failed, and
    // deleted.  Runs the print command, waiting for it through the display
    // (timers may run scripts).  False when the command could not run or
    // ended with a failure (error 373); a job that failed before is not
    // printed and ends true, its reason in the result.
    bool endPrinting(bool force);
    void newPage();
    void setCardPlacement(const CXRect &cardRect, const CXRect &destination);
    // Only this area of the next cards is printed (in card coordinates,
    // both corners inside the card): the area takes the card's place on
    // the page, as a card of its size would.
    void setCardArea(const CXRect &area);
    void clearCardPlacement() { placed = false; }
    void clearCardArea() { areaSet = false; }
    void resetSettings();
    uint32_t jobDepth() const { return depth; }
    bool jobFailed() const { return failed; }

    // The layout settings; a value out of range is refused (false) and the
    // setting is kept.
    const CXPrintSettings &getSettings() const { return settings; }
    bool setPaperSize(int32_t width, int32_t height);
    bool setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
    bool setGutters(int32_t horizontal, int32_t vertical);
    bool setScale(double scale);
    void setRotated(bool rotated) { settings.rotated = rotated; }
    void setRowsFirst(bool rowsFirst) { settings.rowsFirst = rowsFirst; }
    void setColors(bool colors) { settings.colors = colors; }
    void setCardBorders(bool borders) { settings.cardBorders = borders; }
    const std::string &getPrintCommand() const { return printCommand; }
    // Every "%" must start "%%" or "%s"; false otherwise.
    bool setPrintCommand(std::string_view command);
    const std::vector<FontRow> &getFontTable() const { return fontTable; }
    void setFontTable(std::vector<FontRow> rows) { fontTable = std::move(rows); }

    // The command line with each "%s" replaced by the file and "%%" by "%".
    static std::string formatCommand(std::string_view command, std::string_view file);
    // Backslashes before "(", ")" and "\", control bytes as octal escapes.
    static std::string escapeText(const char *text, uint32_t length);
    // Runs of a row as the rlecmapimage procedure reads them, in hex pairs.
    static std::string runLengthRow(const uint8_t *bytes, size_t count);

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
    // Without a display pictures come by their colours, clipped to their
    // mask's set pixels as drawImage clips a pixmap.
    bool wantsPictureColours() override;
    void drawPicture(const CXPictureColours &picture, int16_t x, int16_t y) override;
    // An image's pixmap drawn scaled into the destination.
    void drawPixmap(CXPixmap pixmap, const CXRect &dest, uint16_t width, uint16_t height);

private:
    // What the job's graphics state holds, as far as this device wrote it;
    // saved and restored with every gsave and grestore it writes.
    struct DrawState {
        CXColor foreground;
        bool foregroundKnown = false;
        CXFont *font = nullptr;
        int32_t fillStyle = -1; // -1: not written yet
        int32_t lineWidth = -1;
        int32_t lineStyle = -1;
        int32_t cap = -1;
        int32_t join = -1;
        std::string dashes; // the last pattern set, "" when none
    };

    // The one output routine: nothing is written after a failure.
    void out(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void outBytes(const char *bytes, size_t length);
    void fail(const char *why);
    void gsave();
    void grestore();
    void writeForeground();
    int32_t flip(int32_t y) const { return int32_t(cardHeight) - y; }
    void writeProlog();
    void writePageSetup();
    // The card's place on the page (from the margin corner) by the layout.
    void placeCard(const CXRect &card, double sw, double sh, double &x, double &y);
    bool runPrintCommand();
    const FontRow &fontRowFor(std::string_view name) const;
    void reencode(const std::string &font);
    void writeImage(CXDeviceImage *image, int32_t x, int32_t y, double sx, double sy);
    // Rows of width 0x00RRGGBB words as a colour image (gray levels without
    // colours) with its corner at x, y, scaled by sx, sy.
    void writeColourImage(const uint32_t *rgb, uint16_t width, uint16_t height, int32_t x, int32_t y, double sx,
                          double sy);
    // The clip path of the set pixels of a bitmap (rows of bytesPerLine
    // bytes, the leftmost pixel in the top bit) with its corner at x, y;
    // false (nothing written) when no pixel is set.
    bool writeMaskClip(const uint8_t *bits, uint32_t bytesPerLine, uint16_t width, uint16_t height, int32_t x,
                       int32_t y);
    static bool picturesReadable();
    void writeColormap();
    uint32_t pixelColour(uint32_t pixel, uint8_t &r, uint8_t &g, uint8_t &b);

    FILE *stream = nullptr;
    std::string fileName;
    std::string buffer; // formatting buffer, grown to the longest line
    std::vector<FontRow> fontTable;
    std::string printCommand = "lpr %s";
    uint32_t depth = 0;
    CXPrintSettings settings;
    DrawState state;
    std::vector<DrawState> savedStates;
    CXColor backgroundColour;
    bool failed = false;
    bool colormapWritten = false;
    bool placed = false;
    bool areaSet = false;
    CXRect area;
    double nextX = 0;
    double nextY = 0;
    double placedX = 0; // an explicit place, kept apart from the layout's
    double placedY = 0;
    uint16_t cardHeight = 0;
    uint16_t largestCard = 0;
    uint16_t page = 0;
    std::vector<std::string> encodedFonts;
};
