// A card of a stack.  Minimal form: the prototype that start-up makes as
// templateCard; the card's data, references and drawing replace it.
#pragma once

#include "CXObject.h"

class CXCard : public CXObject {
public:
    ChunkType getType() const override { return CT_CARD; }
    const char *getTypeName() const override { return "card"; }

    // Whether the card is tracking a press of a mouse button on it.  Minimal
    // form of the card's pointer state, which the card's mouse handling sets.
    bool isMouseHeld() const { return mouseHeld; }
    void setMouseHeld(bool held) { mouseHeld = held; }

private:
    bool mouseHeld = false;
};
