// The positions a field keeps between edits (the paragraph at the caret and
// at the top of the view, the extent of the selection marks, the text
// height) must never drift from the text: after every step of a session of
// selecting, typing and scrolling, the field draws, marks its paragraphs
// and answers its sums exactly as a field laid out afresh with the same
// text, scroll and selection.
#include "FieldEditWorld.h"

namespace {

// 300 lines, every seventh too long for the field's 100 pixels, so that it
// wraps into two lines.
std::string longText() {
    std::string text;
    for (int i = 1; i <= 300; ++i) {
        if (i > 1) text += '\n';
        text += "line " + std::to_string(i) + " of the text";
        if (i % 7 == 0) text += std::string(120, 'w');
    }
    return text;
}

// One step of the session: keys, a scroll offset set by the property, or
// a replacement of the characters [0, cut) by text, far above the view.
struct Step {
    const char *what;
    std::vector<Key> keys;
    const char *vScroll;
    uint32_t cut = 0;
    const char *text = nullptr;
};

struct Snapshot {
    std::vector<std::string> marks;   // each paragraph's selection and hilite bits
    std::vector<std::string> drawn;   // what drawing the whole field asked
    int32_t height = 0, widest = 0, vScroll = 0;
};

std::vector<std::string> marksOf(CXField &f) {
    std::vector<std::string> out;
    for (CXParagraph *p : ringOf(f.getParagraphs(0))) {
        uint32_t s = 0, e = 0;
        if (p->hasSelection()) p->getSelection(s, e);
        out.push_back(std::to_string(s) + "-" + std::to_string(e) + "/" + std::to_string(p->getHiliteBits()));
    }
    return out;
}

// The drawing calls of the text, with the text of one baseline joined: text typed into
// a line stands in a block of its own, so the same characters may come in
// two calls where a fresh field makes one.
std::vector<std::string> joinedText(const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    std::string pendingY;
    for (const std::string &line : lines) {
        // The frame drawn after the text shows the focus, which only the
        // kept field has.
        if (line.rfind("setClip", 0) == 0) break;
        if (line.rfind("setForeground", 0) == 0 && !out.empty() && out.back().rfind("drawText", 0) == 0) continue;
        if (line.rfind("drawText ", 0) == 0) {
            const size_t comma = line.find(','), space = line.find(' ', comma);
            const std::string y = line.substr(comma + 1, space - comma - 1);
            if (!out.empty() && out.back().rfind("drawText ", 0) == 0 && y == pendingY) {
                out.back() += line.substr(space + 1);
                continue;
            }
            pendingY = y;
        }
        out.push_back(line);
    }
    return out;
}

// The first place where two lists of drawing calls differ.
std::string firstDifference(const std::vector<std::string> &a, const std::vector<std::string> &b) {
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        const std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
        if (x != y) return "at " + std::to_string(i) + ": " + x + " | " + y;
    }
    return "";
}

class FieldPositions : public FieldEdit {
protected:
    Snapshot snapshot(CXField &f) {
        Snapshot s;
        s.marks = marksOf(f);
        dc.clear();
        f.draw(dc, CXRect{0, 0, 116, 100});
        s.drawn = joinedText(dc.lines);
        s.height = f.getTotalHeight();
        s.widest = f.getWidestLine();
        s.vScroll = f.getVScroll();
        return s;
    }
    // A field built and laid out from scratch with the text, the scroll and
    // the selection of f; it is not focused (no caret) and does not take
    // the selection from f.
    Snapshot fresh(CXField *f, uint32_t start, uint32_t end) {
        CXField other;
        set(&other, P_TEXTHEIGHT, "20");
        set(&other, P_RECTANGLE, "0,0,116,100");
        set(&other, P_TEXT, f->getText(0).c_str());
        other.open();
        set(&other, P_VSCROLL, std::to_string(f->getVScroll()).c_str());
        CXObject *saved = selectedField;
        selectedField = nullptr;
        if (end > start) other.selectRange(start, end);
        selectedField = saved;
        Snapshot s = snapshot(other);
        other.close();
        return s;
    }
};

}  // namespace

TEST_F(FieldPositions, KeptPositionsAnswerAsAFreshLayout) {
    const std::string text = longText();
    const uint32_t middle = uint32_t(text.size() / 2);
    CXField *f = openField(text.c_str(), middle);
    const std::vector<Step> steps = {
        {"extend down", {key(DOWN, MS_SHIFT), key(DOWN, MS_SHIFT), key(DOWN, MS_SHIFT)}, nullptr},
        {"extend back past the anchor", {key(UP, MS_SHIFT), key(UP, MS_SHIFT), key(UP, MS_SHIFT), key(UP, MS_SHIFT),
                                          key(UP, MS_SHIFT), key(UP, MS_SHIFT)}, nullptr},
        {"extend by characters", {key(RIGHT, MS_SHIFT), key(RIGHT, MS_SHIFT), key(LEFT, MS_SHIFT)}, nullptr},
        {"scroll far down", {}, "3000"},
        {"scroll back a little", {}, "2950"},
        {"type over the selection", {ch('x'), ch('y'), key(RETURN), ch('z')}, nullptr},
        {"select after typing", {key(DOWN, MS_SHIFT), key(RIGHT, MS_SHIFT)}, nullptr},
        {"drop the selection", {key(RIGHT)}, nullptr},
        {"scroll to the top", {}, "0"},
        {"extend to the end of the text", {key(END, MS_SHIFT | MS_CONTROL)}, nullptr},
        {"delete it", {key(BACKSPACE)}, nullptr},
        {"extend to the start of the text", {key(HOME, MS_SHIFT | MS_CONTROL)}, nullptr},
        {"scroll to the middle", {}, "1500"},
        {"cut it", {ctrl('x')}, nullptr},
        {"paste it back", {ctrl('v')}, nullptr},
        {"select a wrapped line", {key(UP, MS_SHIFT), key(UP, MS_SHIFT)}, nullptr},
        {"join lines", {key(HOME), key(BACKSPACE), key(BACKSPACE)}, nullptr},
        {"scroll past the end", {}, "100000"},
        {"lines put in at the top", {}, nullptr, 0, "new\nlines\nat the top\n"},
        {"lines taken out at the top", {}, nullptr, 60, ""},
        {"a line joined at the top", {}, nullptr, 0, "joined "},
        {"extend after the far edits", {key(UP, MS_SHIFT), key(UP, MS_SHIFT)}, nullptr},
        {"scroll up after them", {}, "4000"},
        {"lines put in above the selection", {}, nullptr, 0, "more\nof it\n"},
        {"extend it after that", {key(DOWN, MS_SHIFT)}, nullptr},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.vScroll) set(f, P_VSCROLL, step.vScroll);
        if (step.text) f->setRangeText(0, 0, step.cut, CXTextSpan(step.text));
        press(f, step.keys);
        uint32_t start = 0, end = 0;
        f->getSelectionRange(start, end);
        // The caret is not part of what the fresh field draws.
        f->hideCaret();
        const Snapshot kept = snapshot(*f);
        const Snapshot expected = fresh(f, start, end);
        f->showCaret(false, false);
        EXPECT_EQ(kept.marks, expected.marks);
        EXPECT_EQ(firstDifference(kept.drawn, expected.drawn), "");
        EXPECT_EQ(kept.height, expected.height);
        EXPECT_EQ(kept.widest, expected.widest);
        EXPECT_EQ(kept.vScroll, expected.vScroll);
        EXPECT_EQ(f->hasSelection(), end > start);
    }
}

// An autoArm list follows the pointer: the line under it is the only
// hilited line; outside the text the hilite stays.
TEST_F(FieldPositions, AutoArmListHilitesTheLineUnderThePointer) {
    CXField *f = openField("one\ntwo\nthree\nfour",
                           0, FF_AUTO_ARM | FF_LIST_BEHAVIOR | FF_LOCK_TEXT);
    const struct Case {
        const char *what;
        int16_t x, y;
        const char *hilited;   // hilitedLines after the move
        const char *before;    // hilitedLines set before it, or null
        const char *put;       // text put in place of lines 2 and 3 before it, or null
    } cases[] = {
        // Line n (from 0) spans y 4 + 20n to 24 + 20n.
        {"over the first line", 20, 10, "1", nullptr, nullptr},
        {"over the third", 20, 50, "3", nullptr, nullptr},
        {"along the third", 40, 55, "3", nullptr, nullptr},
        {"over the fourth", 20, 74, "4", nullptr, nullptr},
        {"outside the text keeps it", 200, 50, "4", nullptr, nullptr},
        {"below the last line keeps it", 20, 90, "4", nullptr, nullptr},
        {"back to the second", 20, 30, "2", nullptr, nullptr},
        // Lines hilited by a script meanwhile go too.
        {"after a script hilited two", 20, 50, "3", "1,4", nullptr},
        // The armed third line goes with them.
        {"after lines were put in", 20, 30, "2", nullptr, "zero\nnine\n"},
        {"and on", 20, 70, "4", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) set(f, P_HILITEDLINES, c.before);
        if (c.put) f->setRangeText(0, 4, 14, CXTextSpan(c.put));
        f->onMouseMove(c.x, c.y);
        CXEvalContext context;
        ASSERT_TRUE(f->getProperty(0, P_HILITEDLINES, context, CXTextSpan(), false));
        context.ensureText();
        EXPECT_EQ(std::string(context.text.view()), c.hilited);
    }
}
