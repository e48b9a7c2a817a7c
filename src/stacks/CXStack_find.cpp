// Finding text on the cards of a stack, and marking cards by found text or
// by a condition.
#include "CXStack.h"

#include "CXCard.h"
#include "CXChunk.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXField.h"
#include "CXField_standin.h"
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

bool CXStack::findOnCard(CXCard *card, uint16_t mode, const std::vector<CXTextSpan> &pieces, CXObject *field) {
    for (const CXTextSpan &piece : pieces)
        if (!fieldStandin.cardHoldsText(card, mode, piece, field)) return false;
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

void CXStack::findText(CXEvalContext &context, uint16_t mode, CXTextSpan text, CXExpression *fieldExpression) {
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
    CXCard *const start = currentCard ? currentCard : cards;
    // Finding again, the search goes on after the found text in the rest of
    // the current card, then from the next card round to the current one.
    const bool again = fieldStandin.hasFound();
    const CXField::Found last = CXField::getFound();
    const bool resumeHere = again && last.field && last.cardId == start->getId();
    if (resumeHere && showFoundOn(start, mode, pieces, field, last.field, last.start + last.length)) return;
    for (CXCard *c : ringOf(again ? listNext(start) : start))
        if (showFoundOn(c, mode, pieces, field, nullptr, 0)) return;
    fieldStandin.clearFound();
    if (holdsCard(start) && currentCard != start) setCurrentCard(start, false, false);
    setResult("not found");
}

bool CXStack::showFoundOn(CXCard *card, uint16_t mode, const std::vector<CXTextSpan> &pieces, CXObject *field,
                          CXObject *resumeField, uint32_t resumeFrom) {
    if (!findOnCard(card, mode, pieces, field)) return false;
    // The first piece is the one that shows.
    uint32_t start = 0, length = 0;
    const bool inField = card->findText(mode, pieces[0], field, resumeField, resumeFrom, start, length);
    if (resumeField && !inField) return false;
    if (card != currentCard) {
        setCurrentCard(card, true, false);
        // The card's scripts may have changed its fields: the text is found
        // again on the card as it now stands.  A card that could not be
        // gone to (or went away) ends the search.
        if (currentCard != card) {
            setResult("not found");
            return true;
        }
    }
    fieldStandin.showFound(card, field);
    CXField *shown =
        dynamic_cast<CXField *>(card->findText(mode, pieces[0], field, resumeField, resumeFrom, start, length));
    if (shown) shown->showFoundText(card->getId(), start, length);
    setResult(CXTextSpan());
    return true;
}

void CXStack::markCardsByFind(CXEvalContext &context, uint16_t mode, CXTextSpan text,
                              CXExpression *fieldExpression, bool mark) {
    fieldStandin.clearFound();
    if (!cards) return;
    std::vector<CXTextSpan> pieces;
    splitFindText(mode, text, pieces);
    CXObject *field = fieldExpression ? resolveFindField(context, fieldExpression) : nullptr;
    if (fieldExpression && !field) return;
    for (CXCard *c : ringOf(cards))
        if (findOnCard(c, mode, pieces, field)) c->setMarked(mark);
    fieldStandin.clearFound();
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
