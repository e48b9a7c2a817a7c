// Editing a focused field through its key entry point: key sequences with
// their modifiers and the text, caret and selection they leave; the two
// binding tables; kill and paste through the clipboard; undo; Return, Tab
// and locked fields; and the scripts seeing keys before the field does.
#include "FieldEditWorld.h"

namespace {

TEST_F(FieldEdit, KeySequencesLeaveTextAndCaret) {
    // Offsets count a line end as one character, so in "ab\ncd" offset 3 is before the c. In "down
    // keeps the column" the caret starts in column 3, passes "xy", which has no such column, and
    // still lands on 8 + 3 = 11: the wanted column outlives a shorter line. Word keys stop at the
    // word's own edge, so deleting a word from either side leaves the space between the words.
    const struct Case {
        const char *what;
        const char *text;
        uint32_t caret;
        std::vector<Key> keys;
        const char *after;
        const char *at;   // the caret, or the selection "start-end"
    } cases[] = {
        {"typing", "", 0, {ch('a'), ch('b'), ch('c')}, "abc", "3"},
        {"typing inside", "ad", 1, {ch('b'), ch('c')}, "abcd", "3"},
        {"backspace", "abc", 3, {key(BACKSPACE)}, "ab", "2"},
        {"backspace at the start", "abc", 0, {key(BACKSPACE)}, "abc", "0"},
        {"backspace joins lines", "ab\ncd", 3, {key(BACKSPACE)}, "abcd", "2"},
        {"delete forwards", "abc", 1, {key(DEL)}, "ac", "1"},
        {"delete joins the next line", "ab\ncd", 2, {key(DEL)}, "abcd", "2"},
        {"delete at the end", "ab", 2, {key(DEL)}, "ab", "2"},
        {"control-backspace deletes a word", "one two", 7, {key(BACKSPACE, MS_CONTROL)}, "one ", "4"},
        {"control-delete deletes a word", "one two", 0, {key(DEL, MS_CONTROL)}, " two", "0"},
        {"left and right", "abc", 1, {key(RIGHT), key(RIGHT), key(LEFT)}, "abc", "2"},
        {"left into the previous line", "ab\ncd", 3, {key(LEFT)}, "ab\ncd", "2"},
        {"right into the next line", "ab\ncd", 2, {key(RIGHT)}, "ab\ncd", "3"},
        {"word right", "one two three", 0, {key(RIGHT, MS_CONTROL)}, "one two three", "3"},
        {"word left", "one two three", 13, {key(LEFT, MS_CONTROL)}, "one two three", "8"},
        {"down keeps the column", "abcd\nxy\nabcd", 3, {key(DOWN), key(DOWN)}, "abcd\nxy\nabcd", "11"},
        {"up from the first line stays", "abc\ndef", 1, {key(UP)}, "abc\ndef", "1"},
        {"down from the last line goes to the end", "abc\ndef", 5, {key(DOWN)}, "abc\ndef", "7"},
        {"home and end", "abc", 1, {key(END), ch('!'), key(HOME), ch('>')}, ">abc!", "1"},
        {"control-end, control-home", "ab\ncd", 1, {key(END, MS_CONTROL), ch('1'), key(HOME, MS_CONTROL), ch('0')}, "0ab\ncd1", "1"},
        {"page down to the end", "a\nb\nc\nd\ne\nf\ng\nh\ni", 0, {key(NEXT), key(NEXT), key(NEXT)}, "a\nb\nc\nd\ne\nf\ng\nh\ni", "17"},
        {"page up to the start", "a\nb\nc\nd\ne\nf\ng\nh\ni", 17, {key(PRIOR), key(PRIOR), key(PRIOR)}, "a\nb\nc\nd\ne\nf\ng\nh\ni", "0"},
        {"return splits", "abcd", 2, {key(RETURN)}, "ab\ncd", "3"},
        {"shift-right selects", "abcd", 1, {key(RIGHT, MS_SHIFT), key(RIGHT, MS_SHIFT)}, "abcd", "1-3"},
        {"shift-left selects backwards", "abcd", 3, {key(LEFT, MS_SHIFT), key(LEFT, MS_SHIFT)}, "abcd", "1-3"},
        {"shift-down selects over a line end", "ab\ncd", 1, {key(DOWN, MS_SHIFT)}, "ab\ncd", "1-4"},
        {"typing replaces the selection", "abcd", 1, {key(RIGHT, MS_SHIFT), key(RIGHT, MS_SHIFT), ch('X')}, "aXd", "2"},
        {"backspace deletes the selection only", "abcd", 0, {key(RIGHT, MS_SHIFT), key(BACKSPACE)}, "bcd", "0"},
        {"a selection over lines is deleted", "ab\ncd", 1, {key(DOWN, MS_SHIFT), key(DEL)}, "ad", "1"},
        {"an arrow drops the selection", "abcd", 0, {key(RIGHT, MS_SHIFT), key(RIGHT), ch('-')}, "ab-cd", "3"},
        {"control-a does not type", "ab", 2, {ctrl('a')}, "ab", "2"},
        {"control-e goes to the line end", "abc", 0, {ctrl('e'), ch('.')}, "abc.", "4"},
        {"control-h deletes backwards", "abc", 2, {ctrl('h')}, "ac", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXField *f = openField(c.text, c.caret);
        press(f, c.keys);
        EXPECT_EQ(f->getText(0), c.after);
        // A selection reads with its lower end first whichever way it was made: Shift-Right twice
        // from 1 and Shift-Left twice from 3 both give "1-3".
        EXPECT_EQ(where(f), c.at);
    }
}

TEST_F(FieldEdit, TheBindingTablesGiveTheFunctions) {
    // A code of 0 means the key has no binding in that table. Control-C is 9 in the default table
    // and 0 in the Emacs one, and Control-Y is bound the other way round. Letter case makes no
    // difference to Control-C, and Shift none to Home, which stays 27. Control or Alt alone turns
    // Home into 30, but both together give 12, so a combination is looked up as its own case and
    // not as either modifier.
    const struct Case {
        uint32_t keysym;
        uint16_t modifiers;
        bool emacs;
        uint8_t code;
    } cases[] = {
        {'c', MS_CONTROL, false, 9},       {'c', MS_CONTROL, true, 0},        {'C', MS_CONTROL, false, 9},
        {'y', MS_CONTROL, true, 10},       {'y', MS_CONTROL, false, 0},       {HOME, 0, false, 27},
        {HOME, MS_SHIFT, false, 27},       {HOME, MS_CONTROL, false, 30},     {HOME, MS_ALT, false, 30},
        {HOME, MS_CONTROL | MS_ALT, false, 12}, {HOME, 0, true, 25},          {DEL, 0, false, 3},
        {DEL, 0, true, 1},                 {BACKSPACE, MS_ALT, false, 6},     {0xFF89, 0, true, 11},
        {0xFF89, 0, false, 0},             {'v', MS_ALT, true, 23},           {'a', MS_CONTROL | MS_ALT, true, 29},
        {0x1004FF02, 0, false, 9},         {0xFF1C, 0, false, 37},            {0xFF1D, 0, true, 36},
        {']', MS_CONTROL | MS_ALT, false, 34}, {'q', MS_CONTROL, false, 0},   {END, MS_ALT, true, 26},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.keysym) + " " + std::to_string(c.modifiers) + (c.emacs ? " emacs" : ""));
        EXPECT_EQ(CXField::lookupKeyBinding(c.keysym, c.modifiers, c.emacs), c.code);
    }
}

TEST_F(FieldEdit, CutCopyAndPasteGoThroughTheClipboard) {
    // Successive kills add to one clipboard text. From offset 4 of "one\ntwo\nthree" the first
    // Control-K takes "two" and the second the line end, so the yank at the end of the text
    // inserts "two\n". Three kills from the start of "ab\ncd\nef" collect "ab", the line end and
    // "cd", and pasting them at once restores the text.
    const struct Case {
        const char *what;
        bool emacs;
        const char *text;
        uint32_t caret;
        std::vector<Key> keys;
        const char *after;
    } cases[] = {
        {"copy and paste", false, "abc", 0,
         {key(RIGHT, MS_SHIFT), key(RIGHT, MS_SHIFT), ctrl('c'), key(END), ctrl('v')}, "abcab"},
        {"cut and paste", false, "abc", 0, {key(RIGHT, MS_SHIFT), ctrl('x'), key(END), ctrl('v')}, "bca"},
        {"cut over a line end", false, "ab\ncd", 1, {key(DOWN, MS_SHIFT), ctrl('x'), key(END, MS_CONTROL), ctrl('v')},
         "adb\nc"},
        {"shift-delete cuts", false, "abc", 0, {key(RIGHT, MS_SHIFT), key(DEL, MS_SHIFT), key(END), ctrl('v')}, "bca"},
        {"emacs copy does nothing", true, "abc", 0, {key(RIGHT, MS_SHIFT), ctrl('c'), key(END), ctrl('y')}, "abc"},
        // Control-Alt-] is the end of the text in both tables.
        {"kill twice and yank", true, "one\ntwo\nthree", 4,
         {ctrl('k'), ctrl('k'), {']', "", MS_CONTROL | MS_ALT}, ctrl('y')}, "one\nthreetwo\n"},
        {"kill three times joins the lines killed", false, "ab\ncd\nef", 0,
         {ctrl('k'), ctrl('k'), ctrl('k'), ctrl('v')}, "ab\ncd\nef"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        emacsKeyBindings = c.emacs;
        // Each row starts with an empty clipboard. In the Emacs copy row Control-C copies nothing,
        // and the yank would otherwise insert the "a" that the row before it cut.
        clipboard->clear();
        CXField *f = openField(c.text, c.caret);
        press(f, c.keys);
        EXPECT_EQ(f->getText(0), c.after);
    }
}

TEST_F(FieldEdit, UndoReversesTheLastEditAndThenRedoesIt) {
    // One undo covers a whole run of typing: "x" and "y" go together. The second Control-Z
    // reverses the first, so redone is the text the edit left, such as "adef" after "bc" was
    // deleted.
    const struct Case {
        const char *what;
        const char *text;
        uint32_t caret;
        std::vector<Key> edit;
        const char *undone;
        const char *redone;
    } cases[] = {
        {"deleted selection", "abcdef", 1, {key(RIGHT, MS_SHIFT), key(RIGHT, MS_SHIFT), key(DEL)}, "abcdef", "adef"},
        {"typing", "ab", 2, {ch('x'), ch('y')}, "ab", "abxy"},
        {"backspace", "ab\ncd", 3, {key(BACKSPACE)}, "ab\ncd", "abcd"},
        {"a return", "abcd", 2, {key(RETURN)}, "abcd", "ab\ncd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXField *f = openField(c.text, c.caret);
        press(f, c.edit);
        press(f, {ctrl('z')});
        EXPECT_EQ(f->getText(0), c.undone);
        press(f, {ctrl('z')});
        EXPECT_EQ(f->getText(0), c.redone);
    }
    // Undoing a deletion selects the text it puts back.
    CXField *f = openField("abcdef", 1);
    press(f, {key(RIGHT, MS_SHIFT), key(RIGHT, MS_SHIFT), key(BACKSPACE), ctrl('z')});
    EXPECT_EQ(where(f), "1-3");
}

TEST_F(FieldEdit, UndoLeavesTheTextOfAnotherCardAlone) {
    CXField *f = openField("abc", 3);
    press(f, {ch('d')});
    CXCard *other = new CXCard;
    other->setId(1002);
    stack->addCard(other);
    ASSERT_TRUE(stack->setCurrentCard(other, false, false));
    // With another card current, Control-Z must neither change the first card's text nor use up
    // its undo record: once that card is current again, the same key takes "abcd" back to "abc".
    // The text is read by card id here because its card is not the current one.
    press(f, {ctrl('z')});
    EXPECT_EQ(f->getText(shown->getId()), "abcd") << "the record is of the other card's text";
    ASSERT_TRUE(stack->setCurrentCard(shown, false, false));
    press(f, {ctrl('z')});
    EXPECT_EQ(f->getText(0), "abc");
}

TEST_F(FieldEdit, ReturnAndTabFollowTheFieldsFlags) {
    // Five lines of 20 pixels fill the field: the last is the last visible.
    const struct Case {
        const char *what;
        uint32_t flags;
        const char *text;
        const char *tabStops;
        uint32_t key;
        const char *after;
        bool keepsFocus;
    } cases[] = {
        {"return adds a line", 0, "ab", "", RETURN, "ab\n", true},
        {"autoTab above the last visible line adds a line", FF_AUTO_TAB, "ab", "", RETURN, "ab\n", true},
        {"autoTab on the last visible line moves on", FF_AUTO_TAB, "1\n2\n3\n4\nab", "", RETURN, "1\n2\n3\n4\nab", false},
        {"tab without tab stops moves on", 0, "ab", "", TAB, "ab", false},
        {"tab with tab stops types a tab", 0, "ab", "40", TAB, "ab\t", true},
        {"a locked field never changes", FF_LOCK_TEXT, "ab", "40", RETURN, "ab", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXField *f = openField(c.text, 0, c.flags);
        if (*c.tabStops) set(f, P_TABSTOPS, c.tabStops);
        // A second traversable field for the focus to move to.
        openField("", 0);
        // Another field was opened after f, so f is given the focus explicitly; keepsFocus means
        // something only if f has it when the key arrives.
        shown->setKeyFocus(f);
        const uint32_t end = uint32_t(std::string(c.text).size());
        f->selectRange(end, end);
        press(f, {key(c.key)});
        EXPECT_EQ(f->getText(0), c.after);
        EXPECT_EQ(f->getStateBit(CS_KEY_FOCUS), c.keepsFocus);
    }
}

TEST_F(FieldEdit, ScriptsSeeTheKeysFirst) {
    // A handler that ends without passing its message takes the key, and the field never acts on
    // it. In the keyDown row "b" exits before the pass, so only "a" and "c" join the "x". In the
    // arrowKey row the caret stays after "x", giving "xy"; a Left that got through would give
    // "yx".
    const struct Case {
        const char *what;
        const char *script;
        std::vector<Key> keys;
        const char *after;
    } cases[] = {
        {"keyDown taken", "on keyDown k\n if k is \"b\" then exit keyDown\n pass keyDown\nend keyDown", {ch('a'), ch('b'), ch('c')},
         "xac"},
        {"returnInField taken", "on returnInField\nend returnInField", {key(RETURN)}, "x"},
        {"rawKeyDown of a tab taken", "on rawKeyDown k\nend rawKeyDown", {key(TAB)}, "x"},
        {"backspaceKey taken", "on backspaceKey\nend backspaceKey", {key(BACKSPACE)}, "x"},
        {"arrowKey taken", "on arrowKey\nend arrowKey", {key(LEFT), ch('y')}, "xy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXField *f = openField("x", 1, 0, c.script);
        press(f, c.keys);
        EXPECT_EQ(f->getText(0), c.after);
    }
    // Without textArrows the arrows never move the caret.
    textArrows = false;
    CXField *f = openField("abc", 1);
    // The caret stays at 1, so the "!" follows the "a"; had the arrow worked, the text would be
    // "ab!c".
    press(f, {key(RIGHT), ch('!')});
    EXPECT_EQ(f->getText(0), "a!bc");
}

TEST_F(FieldEdit, ExtendKeySetsTheHighBit) {
    const uint16_t saved = extendKey;
    extendKey = 5;
    CXField *f = openField("", 0);
    // The event carries the text "ab" and modifier 64, yet one character arrives: the keysym 'a',
    // 0x61, with 0x80 added, which is 0xE1. The global extendKey is put back before the result is
    // checked.
    press(f, {{'a', "ab", 64}});
    extendKey = saved;
    EXPECT_EQ(f->getText(0), std::string(1, char(0xE1)));
}

TEST_F(FieldEdit, PastedShortTextIsTypedThroughKeyDown) {
    CXField *f = openField("", 0, 0,
                           "on keyDown k\n global log\n put k after log\n if k is \"-\" then exit keyDown\n pass keyDown\nend keyDown\n"
                           "on keyUp k\n global log\n put \"^\" after log\nend keyUp");
    // Each character is sent as a key going down and up, so the log holds the character and then
    // "^". The "-" is taken by the script and stays out of the text, but its keyUp still comes.
    f->pasteText(CXTextSpan("a-b"));
    EXPECT_EQ(f->getText(0), "ab");
    EXPECT_EQ(globalText("log"), "a^-^b^");
    // A long paste is not sent key by key and keeps every character.
    const std::string line(40, 'z');
    f->pasteText(CXTextSpan(line));
    EXPECT_EQ(f->getText(0), "ab" + line);
    EXPECT_EQ(globalText("log"), "a^-^b^");
}

TEST_F(FieldEdit, PointerWheelKeysScroll) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line\n";
    CXField *f = openField(text.c_str(), 0);
    // A step is 15 percent of the content height in whole pixels; a height of 96 would give 14.
    // The forty lines leave room to scroll, so two steps down and one up must end exactly one step
    // from the top.
    const int32_t step = f->getContentHeight() * 15 / 100;
    press(f, {key(0xFF1C)});
    EXPECT_EQ(f->getVScroll(), step);
    press(f, {key(0xFF1C), key(0xFF1D)});
    EXPECT_EQ(f->getVScroll(), step);
}

// The text height stays the sum of the paragraph heights through edits that
// split, join and grow paragraphs, without a full layout.
TEST_F(FieldEdit, EditsKeepTheTextHeightAndWidestLine) {
    CXField *f = openField("short\nthe longest line here\nmid", 6);
    // The groups run in turn on the same field, each starting from the text and caret the last one
    // left. The third shortens the longest line, so the widest line has to shrink as well as grow.
    const std::vector<std::vector<Key>> edits = {
        {key(RETURN)}, {key(BACKSPACE)}, {key(END), key(BACKSPACE, MS_CONTROL), key(BACKSPACE, MS_CONTROL)},
        {ch('a'), ch('b'), key(RETURN), key(RETURN)}, {key(UP, MS_SHIFT), key(UP, MS_SHIFT), key(DEL)},
    };
    for (const auto &keys : edits) {
        press(f, keys);
        // A field laid out from scratch with the same text.
        CXField *fresh = openField(f->getText(0).c_str(), 0);
        EXPECT_EQ(f->getTotalHeight(), fresh->getTotalHeight()) << f->getText(0);
        EXPECT_EQ(f->getWidestLine(), fresh->getWidestLine()) << f->getText(0);
        // Opening the comparison field came after f had the focus, so f gets it back before the
        // next group of keys.
        shown->setKeyFocus(f);
    }
}

}  // namespace
