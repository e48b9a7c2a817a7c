// A focused field on the current, open card of a stack, for the tests of
// editing and selecting: keys pressed through the field's key entry point,
// the clipboard and undo log in place, and the caret or selection read back.
#pragma once

#include "CXField.h"

#include "CXClipStore.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXObject_messages_testsupport.h"
#include "CXParagraph.h"
#include "CXPropertyCodes.h"
#include "CXRecordingDC.h"
#include "CXStartup.h"
#include "CXUndoLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

constexpr uint32_t BACKSPACE = 0xFF08, DEL = 0xFFFF, LEFT = 0xFF51, UP = 0xFF52, RIGHT = 0xFF53, DOWN = 0xFF54,
                   HOME = 0xFF50, END = 0xFF57, RETURN = 0xFF0D, TAB = 0xFF09, PRIOR = 0xFF55, NEXT = 0xFF56;

// One key: its keysym, the text it types and the modifiers held.
struct Key {
    uint32_t keysym;
    const char *text;
    uint16_t modifiers;
};

inline Key ch(char c) {
    static std::string texts[256];
    std::string &t = texts[static_cast<unsigned char>(c)];
    t.assign(1, c);
    return {static_cast<unsigned char>(c), t.c_str(), 0};
}
inline Key key(uint32_t keysym, uint16_t modifiers = 0) { return {keysym, "", modifiers}; }
inline Key ctrl(char c) { return {static_cast<unsigned char>(c), "", MS_CONTROL}; }

class FieldEdit : public MessageWorld {
protected:
    void SetUp() override {
        MessageWorld::SetUp();
        shown = new CXCard;
        shown->setId(1001);
        stack->addCard(shown);
        stack->setCurrentCard(shown, false, false);
        // Open, so that the focus can move among its controls.
        shown->open();
        clipboard = new CXClipStore;
        undoLog = new CXUndoLog;
        CXField::measuringDC = &dc;
        savedEmacs = emacsKeyBindings;
        savedArrows = textArrows;
    }
    void TearDown() override {
        for (CXField *f : fields) {
            f->dropKeyFocus();
            shown->removeControl(f, false);
            f->close();
            delete f;
        }
        delete clipboard;
        clipboard = nullptr;
        delete undoLog;
        undoLog = nullptr;
        CXField::measuringDC = nullptr;
        emacsKeyBindings = savedEmacs;
        textArrows = savedArrows;
        modifierState = 0;
        selectedField = nullptr;
        MessageWorld::TearDown();
    }
    // A focused, open field of 116 by 100 (lines 20 high, a pixel a
    // character) holding text, the caret at offset caret.
    CXField *openField(const char *text, uint32_t caret = 0, uint32_t flags = 0, const char *script = "") {
        CXField *f = new CXField;
        f->setOwner(shown);
        f->setFlag(true, flags);
        f->setScript(script);
        set(f, P_TEXTHEIGHT, "20");
        set(f, P_RECTANGLE, "0,0,116,100");
        set(f, P_TEXT, text);
        set(f, P_VISIBLE, "true");
        // The open card opens the field it takes.
        shown->appendControl(f, false);
        fields.push_back(f);
        shown->setKeyFocus(f);
        f->selectRange(caret, caret);
        return f;
    }
    static void set(CXField *f, PropertyCode code, const char *value) {
        CXEvalContext context;
        context.setText(CXTextSpan(value));
        f->setProperty(0, code, context, CXTextSpan(), CXTextSpan());
    }
    static void press(CXField *f, const std::vector<Key> &keys) {
        for (const Key &k : keys) {
            modifierState = k.modifiers;
            f->onKeyDown(CXTextSpan(k.text), k.keysym);
        }
        modifierState = 0;
    }
    // The selection as "start-end", or the caret as "start".
    static std::string where(CXField *f) {
        uint32_t start = 0, end = 0;
        f->getSelectionRange(start, end);
        if (start == end) return std::to_string(f->getCaretOffset());
        return std::to_string(start) + "-" + std::to_string(end);
    }
    CXRecordingDC dc;
    CXCard *shown = nullptr;
    std::vector<CXField *> fields;
    bool savedEmacs = false, savedArrows = true;
};

