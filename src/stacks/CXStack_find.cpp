// Finding text on the cards of a stack, and marking cards by found text or
// by a condition.
#include "CXStack.h"

#include "CXCard.h"
#include "CXChunk.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXTextConv.h"
#include "CXVarCell.h"

#include <vector>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void setResult(CXTextSpan text) {
    if (resultVariable) resultVariable->setText(text);
}

}  // namespace

void CXStack::splitFindText(uint16_t mode, CXTextSpan text, std::vector<CXTextSpan> &pieces) {
    pieces.clear();
    if (mode == FIND_NORMAL || mode == FIND_WORDS || mode == FIND_CHARS) {
        uint32_t i = 0;
        while (i < text.length) {
            while (i < text.length && isBlank(text.text[i])) ++i;
            const uint32_t begin = i;
            while (i < text.length && !isBlank(text.text[i])) ++i;
            if (i > begin) pieces.emplace_back(text.text + begin, i - begin);
        }
    }
    if (pieces.empty()) pieces.push_back(text);
}

bool CXStack::findOnCard(CXCard *card, uint16_t mode, const std::vector<CXTextSpan> &pieces, CXObject *field,
                         bool caseSensitive) {
    uint32_t start = 0, length = 0;
    for (const CXTextSpan &piece : pieces)
        if (!card->findText(mode, piece, caseSensitive, field, nullptr, 0, start, length)) return false;
    return true;
}

CXObject *CXStack::resolveFindField(CXEvalContext &context, CXExpression *fieldExpression) {
    CXChunk *chunk = dynamic_cast<CXChunk *>(fieldExpression);
    if (!chunk) return nullptr;
    CXObject *object = nullptr;
    uint32_t cardId = 0;
    ++errorSuppressCount;
    const int found = chunk->getObject(context, object, cardId, true);
    --errorSuppressCount;
    return found && object && object->getType() == CT_FIELD ? object : nullptr;
}

void CXStack::findText(CXEvalContext &context, uint16_t mode, CXTextSpan text, CXExpression *fieldExpression,
                       bool markedOnly) {
    if (!cards) {
        setResult("not found");
        return;
    }
    std::vector<CXTextSpan> pieces;
    splitFindText(mode, text, pieces);
    CXObject *field = nullptr;
    if (fieldExpression) {
        field = resolveFindField(context, fieldExpression);
        if (!field) {
            setResult("not found");
            return;
        }
    }
    const FindSearch search{mode, &pieces, field, context.caseSensitive};
    CXCard *const start = currentCard ? currentCard : cards;
    // Finding again, the search goes on after the found text in the rest of
    // the current card, then from the next card round to the current one.
    const CXField::Found last = CXField::getFound();
    const bool again = last.field != nullptr;
    const bool resumeHere = again && last.cardId == start->getId() && (!markedOnly || start->isMarked());
    if (resumeHere && showFoundOn(start, search, last.field, last.start + last.length)) return;
    for (CXCard *c : ringOf(again ? listNext(start) : start))
        if ((!markedOnly || c->isMarked()) && showFoundOn(c, search, nullptr, 0)) return;
    CXField::forgetFound();
    if (holdsCard(start) && currentCard != start) setCurrentCard(start, false, false);
    setResult("not found");
}

bool CXStack::showFoundOn(CXCard *card, const FindSearch &search, CXObject *resumeField, uint32_t resumeFrom) {
    const std::vector<CXTextSpan> &pieces = *search.pieces;
    if (!findOnCard(card, search.mode, pieces, search.field, search.caseSensitive)) return false;
    // The first piece is the one that shows.
    uint32_t start = 0, length = 0;
    if (resumeField && !card->findText(search.mode, pieces[0], search.caseSensitive, search.field, resumeField,
                                       resumeFrom, start, length))
        return false;
    if (card != currentCard) {
        setCurrentCard(card, true, false);
        // A card that could not be gone to (or went away) ends the search.
        if (currentCard != card) {
            setResult("not found");
            return true;
        }
    }
    // The card's scripts may have changed its fields: the text is found
    // again on the card as it now stands.
    CXField *shown = dynamic_cast<CXField *>(card->findText(search.mode, pieces[0], search.caseSensitive,
                                                            search.field, resumeField, resumeFrom, start, length));
    if (!shown) {
        setResult("not found");
        return true;
    }
    shown->showFoundText(card->getId(), start, length);
    setResult(CXTextSpan());
    return true;
}

void CXStack::markCardsByFind(CXEvalContext &context, uint16_t mode, CXTextSpan text,
                              CXExpression *fieldExpression, bool mark) {
    CXField::forgetFound();
    if (!cards) return;
    std::vector<CXTextSpan> pieces;
    splitFindText(mode, text, pieces);
    CXObject *field = fieldExpression ? resolveFindField(context, fieldExpression) : nullptr;
    if (fieldExpression && !field) return;
    for (CXCard *c : ringOf(cards))
        if (findOnCard(c, mode, pieces, field, context.caseSensitive)) c->setMarked(mark);
    CXField::forgetFound();
}

void CXStack::markCards(CXEvalContext &context, CXExpression *condition, bool mark) {
    if (!cards) return;
    if (!condition) {
        for (CXCard *c : ringOf(cards)) c->setMarked(mark);
        return;
    }
    CXCard *const saved = currentCard;
    ++errorSuppressCount;
    // The condition's scripts may take cards out: the walk goes over a copy.
    for (CXCard *c : ringSnapshot(cards)) {
        // The condition is evaluated with the card current, without messages.
        currentCard = c;
        CXEvalContext value(context, CXEvalContext::EmptyValue{});
        if (condition->eval(value)) {
            value.ensureText();
            if (value.text.length == 4 && textEqualNoCase(value.text.text, "true", 4))
                c->setMarked(mark);
        }
    }
    --errorSuppressCount;
    // The condition's scripts may have taken the card out of the stack.
    currentCard = holdsCard(saved) ? saved : cards;
}
