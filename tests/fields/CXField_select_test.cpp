// Selecting in a focused field with the pointer: a press places the caret,
// a drag selects, a double click takes a word, a third click the line,
// Shift extends; the caret blinks on its timer and is scrolled into view.
#include "FieldEditWorld.h"

namespace {

// The field of FieldEditWorld.h: a character is one pixel, character i of
// a line starts at x 8 + i, and line n (from 0) spans y 4 + 20n to 24 + 20n.
int32_t xOf(uint32_t column) { return int32_t(8 + column); }
int32_t yOf(uint32_t line) { return int32_t(14 + 20 * line); }

// One pointer event at a point of the card.
struct Pointer {
    enum Kind { PRESS, MOVE, RELEASE, DOUBLE } kind;
    int32_t x, y;
    uint16_t modifiers;
};

Pointer pressAt(uint32_t column, uint32_t line, uint16_t modifiers = 0) {
    return {Pointer::PRESS, xOf(column), yOf(line), modifiers};
}
Pointer dragTo(uint32_t column, uint32_t line) { return {Pointer::MOVE, xOf(column), yOf(line), 0}; }
Pointer releaseButton() { return {Pointer::RELEASE, 0, 0, 0}; }
Pointer doubleAt(uint32_t column, uint32_t line) { return {Pointer::DOUBLE, xOf(column), yOf(line), 0}; }

class FieldSelect : public FieldEdit {
protected:
    static void run(CXField *f, const std::vector<Pointer> &events) {
        for (const Pointer &e : events) {
            modifierState = e.modifiers;
            if (e.kind != Pointer::RELEASE) {
                mouseX = int16_t(e.x);
                mouseY = int16_t(e.y);
            }
            switch (e.kind) {
            case Pointer::PRESS: f->onMouseDown(1); break;
            case Pointer::MOVE: f->onMouseMove(int16_t(e.x), int16_t(e.y)); break;
            case Pointer::RELEASE: f->onMouseUp(1); break;
            case Pointer::DOUBLE:
                f->onDoubleDown(1);
                f->onDoubleUp(1);
                break;
            }
        }
        modifierState = 0;
    }
};

TEST_F(FieldSelect, PointerEventsSelect) {
    const struct Case {
        const char *what;
        const char *text;
        std::vector<Pointer> events;
        const char *at;   // the caret, or the selection "start-end"
    } cases[] = {
        {"a click places the caret", "hello world", {pressAt(3, 0), releaseButton()}, "3"},
        {"a click right of a line goes to its end", "ab\ncd", {pressAt(40, 0), releaseButton()}, "2"},
        {"a click below the text goes to its end", "ab\ncd", {pressAt(1, 3), releaseButton()}, "5"},
        {"a drag selects", "hello world", {pressAt(1, 0), dragTo(4, 0), releaseButton()}, "1-4"},
        {"a drag backwards", "hello world", {pressAt(6, 0), dragTo(2, 0), releaseButton()}, "2-6"},
        {"a drag over a line end", "ab\ncd", {pressAt(1, 0), dragTo(1, 1), releaseButton()}, "1-4"},
        {"a drag back to the start selects nothing", "hello", {pressAt(2, 0), dragTo(4, 0), dragTo(2, 0), releaseButton()}, "2"},
        {"a double click takes the word", "hello world", {pressAt(7, 0), releaseButton(), doubleAt(7, 0)}, "6-11"},
        {"a double click on the space after a word", "hello world", {pressAt(5, 0), releaseButton(), doubleAt(5, 0)},
         "0-5"},
        {"a double click between spaces takes nothing", "a   b", {pressAt(2, 0), releaseButton(), doubleAt(2, 0)}, "2"},
        {"a third click takes the line", "ab cd\nef",
         {pressAt(1, 0), releaseButton(), doubleAt(1, 0), pressAt(1, 0), releaseButton()}, "0-6"},
        {"shift-click extends from the caret", "hello world", {pressAt(2, 0), releaseButton(), pressAt(8, 0, MS_SHIFT), releaseButton()},
         "2-8"},
        {"shift-click before the anchor", "hello world",
         {pressAt(4, 0), dragTo(6, 0), releaseButton(), pressAt(1, 0, MS_SHIFT), releaseButton()}, "1-4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXField *f = openField(c.text, 0);
        run(f, c.events);
        EXPECT_EQ(where(f), c.at);
        EXPECT_FALSE(f->getStateBit(FS_DRAG_SELECTING));
    }
}

TEST_F(FieldSelect, ASelectionFromTheMouseIsEditedByKeys) {
    CXField *f = openField("hello world", 0);
    run(f, {pressAt(7, 0), releaseButton(), doubleAt(7, 0)});
    press(f, {ch('W')});
    EXPECT_EQ(f->getText(0), "hello W");
    EXPECT_EQ(where(f), "7");
}

TEST_F(FieldSelect, TheCaretBlinksOnItsTimer) {
    CXField *f = openField("abc", 1);
    press(f, {key(RIGHT)});
    EXPECT_TRUE(f->caretBlinkOn());
    CXRect caret;
    EXPECT_TRUE(f->getCaretRect(caret));
    const CXTextSpan blink("internal");
    f->onTimer(blink, nullptr);
    EXPECT_FALSE(f->caretBlinkOn());
    f->onTimer(blink, nullptr);
    EXPECT_TRUE(f->caretBlinkOn());
    // A key shows the caret at once, whatever the phase.
    f->onTimer(blink, nullptr);
    press(f, {key(LEFT)});
    EXPECT_TRUE(f->caretBlinkOn());
    // Without the focus the timer leaves the caret alone.
    f->dropKeyFocus();
    const bool before = f->caretBlinkOn();
    f->onTimer(blink, nullptr);
    EXPECT_EQ(f->caretBlinkOn(), before);
}

TEST_F(FieldSelect, TheCaretIsScrolledIntoView) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\n";
    CXField *f = openField(text.c_str(), 0);
    const CXRect view = f->getTextRect();
    // The caret's line comes just inside the view: at the start 1 pixel of
    // the top margin stays scrolled away.
    const struct Step {
        const char *what;
        std::vector<Key> keys;
        int32_t least, most;   // the vertical scroll
    } steps[] = {
        {"down inside the view", {key(DOWN)}, 0, 0},
        {"to the end", {key(END, MS_CONTROL)}, 20 * 30 - 100, 20 * 31},
        {"page up", {key(PRIOR)}, 20, 20 * 30},
        {"to the start", {key(HOME, MS_CONTROL)}, 0, 1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        press(f, s.keys);
        EXPECT_GE(f->getVScroll(), s.least);
        EXPECT_LE(f->getVScroll(), s.most);
        int64_t x = 0, top = 0;
        int32_t height = 0;
        ASSERT_TRUE(f->locateCaret(f->getCaretOffset(), x, top, height));
        EXPECT_GE(top, view.y);
        EXPECT_LE(top + height, int64_t(view.y) + view.height);
    }
}

}  // namespace
