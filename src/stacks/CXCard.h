// A card of a stack.  Minimal form: the prototype that start-up makes as
// templateCard; the card's data, references and drawing replace it.
#pragma once

#include "CXObject.h"

class CXCard : public CXObject {
public:
    ChunkType getType() const override { return CT_CARD; }
    const char *getTypeName() const override { return "card"; }
};
