// A card of a stack.  Minimal form: the prototype that start-up makes as
// templateCard; the card's data, references and drawing replace it.
#pragma once

#include "CXObject.h"

// Flag-word bits of a card.
constexpr uint32_t CF_CANT_DELETE = 0x4000;
constexpr uint32_t CF_MARKED = 0x8000;
// State-word bit: the card is being deleted (its close and delete messages
// are out); a second deletion meanwhile is refused.
constexpr uint32_t CS_BEING_DELETED = 0x01000000;

class CXCard : public CXObject {
public:
    ChunkType getType() const override { return CT_CARD; }
    const char *getTypeName() const override { return "card"; }

    // --- Minimal forms of the card operations that chunk references and
    // the object commands use (CXStack_standin_objchunks.cpp); the card's
    // data and references replace them.

    // A copy of source: with insert it joins the default stack after its
    // current card, becomes current and gets "newCard" (which runs
    // scripts); without, it is detached (owned by the caller).
    static CXCard *cloneCard(CXCard *source, bool insert, bool withContents);
    // Cards hold no controls yet: none is found or counted.
    CXObject *findControl(int32_t mode, CXTextSpan text, ChunkType type, int32_t scope);
    bool countControls(ChunkType type, int32_t scope, CXObject *upTo, uint32_t &count,
                       bool hcDefaults);
    // Whether the card passes the stack's card filters.
    bool matchesFilter(uint32_t groupId, bool markedOnly) const;
    bool getMarked() const { return getFlag(CF_MARKED); }
    void setMarked(bool on) { setFlag(on, CF_MARKED); }
    // Takes the card out of its stack after "closeCard" and "deleteCard"
    // (which run scripts); false after execution error 313 when refused.
    bool remove() override;
    // Copy puts a detached copy on the clipboard, cut the card itself
    // (after remove); both clear the clipboard first.  Paste inserts a copy
    // of the card into the default stack (unless it cannot be modified)
    // and answers it; it sends "newCard".
    bool copy(bool clear) override;
    bool cut(bool clear) override;
    CXObject *paste() override;

    // Whether the card is tracking a press of a mouse button on it.  Minimal
    // form of the card's pointer state, which the card's mouse handling sets.
    bool isMouseHeld() const { return mouseHeld; }
    void setMouseHeld(bool held) { mouseHeld = held; }

private:
    bool mouseHeld = false;
};
