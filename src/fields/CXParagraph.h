// A paragraph of field text: one line of the text without its line end, the
// style blocks that partition it, and, while open, its laid-out lines; with
// the stored paragraph record (tag 12) and the editing steps on one
// paragraph that field editing and scripts are built from.
#pragma once

#include "CXBlock.h"
#include "CXDLlist.h"
#include "CXLine.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CXField;
struct CXStream;

// Largest size (length plus one) a paragraph grows to.  Longer text is cut
// into more paragraphs, never dropped; a paragraph read from a file may be
// longer (its 2-byte length allows 65534 characters) and is kept but never
// grown.
constexpr int32_t PARAGRAPH_MAX_SIZE = 65503;
constexpr uint32_t PARAGRAPH_MAX_LENGTH = PARAGRAPH_MAX_SIZE - 1;
// No selection mark.
constexpr uint16_t NO_MARK = 0xFFFF;

// Which attributes differ over a range (CXParagraph::getAttributes).
constexpr uint16_t MIXED_FONT = 1;
constexpr uint16_t MIXED_SIZE = 2;
constexpr uint16_t MIXED_STYLE = 4;
constexpr uint16_t MIXED_COLOR = 8;
constexpr uint16_t MIXED_SHIFT = 0x10;

// A rectangle in 32-bit coordinates (text can be wider than 16 bits hold).
struct CXRect32 {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The common attributes of a range.
struct CXRangeAttributes {
    std::string fontName;
    uint16_t size = 0;
    uint16_t style = 0;
    bool hasFore = false, hasBack = false;
    CXColor fore, back;
    int16_t shift = 0;
    uint16_t mixed = 0;
    bool anyFont = false;   // some block has a font of its own
    bool anyShift = false;  // some block has a shift
};

class CXParagraph : public CXDLlist {
public:
    CXParagraph() = default;
    // Same owner, text and blocks; no lines and no selection.
    CXParagraph(const CXParagraph &other);
    CXParagraph &operator=(const CXParagraph &) = delete;
    ~CXParagraph() override;

    // Reads the record whose tag byte 12 the caller has read: the text,
    // then block records while the next byte is 13 (any other byte is
    // pushed back).  Blocks are checked against the text and repaired.
    // Old block records name their font, which goes into stack's table.
    // 0, or the status of the read that failed.
    int load(CXStream *stream, const char *version, CXStack *stack = nullptr);
    // Writes tag 12, the text and (after merging equal blocks) the blocks,
    // none when a single block has no attributes.  0 or the failing status.
    int save(CXStream *stream);

    // Counted opens; the first makes the default block when there is none.
    void open();
    // The last close merges blocks, drops the lines and the selection.
    void close();
    bool isOpen() const { return openCount > 0; }
    CXField *getOwner() const { return owner; }
    void setParent(CXField *field) { owner = field; }

    // The text; an empty text is made when there is none.
    const char *getText();
    uint32_t getLength() const { return uint32_t(text.size()); }
    // Length of the text plus one (room for the line end).
    uint32_t getTextSize() const { return uint32_t(text.size()) + 1; }
    // Takes a buffer from malloc holding length characters and a NUL as the
    // text, with one default block (NULs in it are dropped).
    void setText(char *buffer, uint32_t length);
    void setText(CXTextSpan newText);
    // The text changes, the last block running to the new end.
    void replaceTextKeepStyles(CXTextSpan newText);

    // --- Blocks

    CXBlock *getBlocks();
    void makeDefaultBlock();
    bool removeEmptyBlocks();
    void mergeBlocks();
    // The block holding index (at a boundary the later one; at the end, the
    // last).
    CXBlock *findBlock(uint32_t index);
    // Sets one attribute over [start, end).
    void setAttribute(uint32_t start, uint32_t end, const CXTextAttribute &attribute, const CXTextFont &field);
    // The common attributes of [start, end), blocks without a font counting
    // as the field's.
    void getAttributes(uint32_t start, uint32_t end, const CXTextFont &field, CXRangeAttributes &out);

    // --- Editing

    // Inserts at the caret: at each line feed the paragraph splits, and a
    // paragraph that would pass the size limit goes on in a new one.  True
    // when new paragraphs were made; the caret ends after the inserted text
    // in the last of them (lastOut).
    bool insertText(CXTextSpan inserted, CXParagraph **lastOut = nullptr);
    // Splits at the caret; the new paragraph (linked after this one) takes
    // the text and blocks from the caret on.
    CXParagraph *split();
    CXParagraph *splitIfInside();
    // Appends the next paragraph of the ring and deletes it; false, with
    // both kept, when the joined text would pass the size limit or there is
    // no next paragraph.
    bool joinNext(CXParagraph *ringHead);
    void deleteRange(uint32_t start, uint32_t end);
    // Replaces the text from index from of first to index to of last (a
    // later paragraph of ring, or first itself) with inserted: the
    // paragraphs between go, the two ends join where the joined text fits.
    // The paragraph the inserted text ends in, its caret after it.
    static CXParagraph *replaceBetween(CXParagraph *ring, CXParagraph *first, uint32_t from, CXParagraph *last,
                                       uint32_t to, CXTextSpan inserted);
    // The editing deletions: 1 the character before the caret, 2 the word
    // before it, 3 the character after it, 4 the word after it (with the
    // white space before that word).  -1 at the start for 1 and 2, 1 at the
    // end for 3 and 4 (the caller joins with the neighbour), else 0.
    int deleteByFunction(int code);
    // The range deleteByFunction would delete, without deleting; the same
    // answer.
    int deletionRange(int code, uint32_t &start, uint32_t &end);
    // Caret movement: 17 left, 19 right, 18 and 20 a word left and right,
    // 28 and 32 to the sentence's start and end, 29 and 33 to the
    // paragraph's.  The code when the caret is already at that boundary (the
    // caller goes on in the neighbouring paragraph), else 0.
    int moveCaret(int code);
    void deleteSelection();
    CXParagraph *copySelectionAsParagraph();
    std::string getSelectedText();

    // Characters words are made of: all but white space and punctuation,
    // the apostrophes counting as letters.
    static bool isWordChar(unsigned char c);
    // The word a double click at index selects: from after the last
    // character before index that is not a word character to the first one
    // at or after it; on a non-word character the word just before it.
    // Empty (start == end) between two non-word characters.
    void wordAround(uint32_t index, uint32_t &start, uint32_t &end);

    // --- Caret and selection

    uint32_t getCaret() const { return caret; }
    void setCaret(uint32_t index);
    void setSelection(uint32_t start, uint32_t end, bool fromStart, bool toEnd);
    bool hasSelection() const;
    void getSelection(uint32_t &start, uint32_t &end) const;
    void setHilite(bool on);
    bool isHilited() const { return hilite != 0; }
    // The selection runs on past the paragraph's end (over its line end).
    bool selectionRunsOn() const { return (hilite & 2) != 0; }
    // Bit 0: the selection runs in from before the paragraph; bit 1: on
    // past its end.
    uint8_t getHiliteBits() const { return hilite; }

    // --- Layout (CXParagraph_layout.cpp)

    // Breaks the paragraph into lines.
    void layout(const CXLayoutContext &context);
    bool needsLayout() const { return dirtyLayout; }
    void markNeedsLayout() { dirtyLayout = true; }
    const std::vector<CXLine> &getLines() const { return lines; }
    uint32_t countLines() const { return uint32_t(lines.size()); }
    // Height of the lines (each line that tall with a fixed line height).
    int32_t getHeight(int32_t fixedHeight) const;
    int32_t getWidth() const;
    void getMaxLineMetrics(int32_t &width, int32_t &ascent, int32_t &descent) const;
    // The line holding index, else the last (the number, from 0).
    uint32_t findLine(uint32_t index) const;
    // The text with the last character of every line but the last replaced
    // by a line feed.
    std::string getFormattedText();
    // x of index on its line, from the line start.
    int32_t xOfIndex(const CXLayoutContext &context, uint32_t index);
    // The character of line at x (nearest edge, or the one under x with
    // floor).
    uint32_t indexAtX(const CXLayoutContext &context, uint32_t line, int32_t x, bool floor);

    // x of a line's start from the text origin, by the alignment.
    int32_t getLineX(const CXLayoutContext &context, uint32_t line) const;
    // The caret's rectangle from the paragraph's top left: its line is the
    // first whose end is past the caret, else the last.
    CXRect32 getCaretRect(const CXLayoutContext &context);
    // x and y (1 + the heights of the lines above) of index.
    void getPointOfIndex(const CXLayoutContext &context, uint32_t index, int32_t &x, int32_t &y);
    // 1 + the heights of the lines up to and including the one of index.
    int32_t getHeightTo(const CXLayoutContext &context, uint32_t index) const;
    // The smallest x at which [start, end) begins on a line it touches and
    // the largest at which it ends there, white space at line ends left out.
    void getRangeExtent(const CXLayoutContext &context, uint32_t start, uint32_t end, int32_t &left,
                        int32_t &right);
    // The character at x, y from the paragraph's top left (the last line
    // below the lines); in word mode the word there, or a punctuation
    // character alone.  False left of a line, past its end, and in word
    // mode on white space.
    bool indexAtPoint(const CXLayoutContext &context, int32_t x, int32_t y, bool wordMode, uint32_t &start,
                      uint32_t &end);
    // Marks the lines from the one of a to the one of b for redrawing.
    void markRangeDirty(uint32_t a, uint32_t b);
    void clearDirty();

private:
    friend struct CXParagraphLayout;
    // x of index on the given line, from the line's start.
    int32_t xOnLine(const CXLayoutContext &context, uint32_t line, uint32_t index);
    // Splits the block holding index at index; the block that starts there.
    CXBlock *splitBlockAt(uint32_t index);
    // Appends text in the style of block (a copy), growing the last block
    // when it has that style.
    void appendStyled(const char *chars, uint32_t count, const CXBlock &style);
    // An empty paragraph of the same field linked after this one, open
    // when this one is.
    CXParagraph *newParagraphAfter();
    // Drops the marks and hilite.
    void clearMarks();
    // Makes the blocks cover the text exactly, in order.
    void repairBlocks();

    CXField *owner = nullptr;
    std::string text;
    bool nullText = true;   // no text yet (a length-0 record): stored as such
    CXBlock *blocks = nullptr;
    std::vector<CXLine> lines;
    bool dirtyLayout = true;
    uint32_t caret = 0;
    uint32_t selStart = NO_MARK;
    uint32_t selEnd = NO_MARK;
    uint32_t selAnchor = NO_MARK;
    int16_t openCount = 0;
    uint8_t hilite = 0;   // 1: the selection runs in from before; 2: runs on past the end
};
