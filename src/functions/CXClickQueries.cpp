// The click, found and selected queries.  A field is named as the engine
// names fields ("card field 2"), so that an answer used as a reference finds
// the same field again.
#include "CXClickQueries.h"

#include "CXButton.h"
#include "CXCard.h"
#include "CXChunk.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXSystemFunctions.h"

#include <cmath>
#include <string>

namespace {

// Gives 0 whether or not the copy works, so a failed copy shows as an empty answer and not as
// leftover text in the context.
uint16_t answerText(CXEvalContext &context, const std::string &text) {
    if (!context.copyText(text.data(), uint32_t(text.size()))) context.clear();
    return 0;
}

// The type tag is tested before the cast, so null and objects of other types both come out as null
// and callers need only one check.
CXField *asField(CXObject *object) {
    return object && object->getType() == CT_FIELD ? static_cast<CXField *>(object) : nullptr;
}

CXField *foundField() { return CXField::getFound().field; }

// What a query answers of a field's range.
enum RangeAnswer { RA_TEXT, RA_CHUNK, RA_LINE, RA_LOC };

// Of a card's text (0: the shown one).
std::string describeRange(CXField &field, uint32_t cardId, uint32_t start, uint32_t end, RangeAnswer answer) {
    switch (answer) {
    case RA_TEXT: return field.getCardRangeText(cardId, start, end);
    case RA_CHUNK: return field.formatCharChunk(start, end);
    case RA_LINE: return field.formatLineChunk(cardId, start, end);
    // Text on the shown card (cardId 0) can always be located; for a named card the location is
    // given only while the field is open, and is empty otherwise.
    case RA_LOC: return cardId == 0 || field.isOpen() ? field.formatLoc(start) : std::string();
    }
    return std::string();
}

// --- The click queries: the click field at the click location

template <bool WholeLine, bool WordMode, RangeAnswer Answer>
uint16_t answerClickRange(CXEvalContext &c) {
    // Cast on each query, so a click on something other than a field answers empty, just as no
    // click field does.
    CXField *field = asField(clickField);
    uint32_t start = 0, end = 0;
    if (!field || !field->findRangeAtLoc(clickX, clickY, WholeLine, WordMode, start, end)) return answerText(c, "");
    return answerText(c, describeRange(*field, 0, start, end, Answer));
}

// A field's reference, empty without one.
uint16_t answerReference(CXEvalContext &c, CXField *field) {
    return answerText(c, field ? field->getReference() : std::string());
}

uint16_t answerClickField(CXEvalContext &c) { return answerReference(c, asField(clickField)); }

uint16_t answerClickH(CXEvalContext &c) {
    c.setInteger(clickX);
    return 0;
}

uint16_t answerClickV(CXEvalContext &c) {
    c.setInteger(clickY);
    return 0;
}

// Horizontal first, then a comma without a blank: a click at 120 across and 45 down answers
// "120,45".
uint16_t answerClickLoc(CXEvalContext &c) { return answerText(c, std::to_string(clickX) + ',' + std::to_string(clickY)); }

// A name that cannot be read (its getProp handler failed) reads as empty.
uint16_t answerClickStack(CXEvalContext &c) {
    // The name is written straight into the answer's context, so a missing stack and a failed read
    // must both clear it, or whatever the context held would pass for the name.
    if (!clickStack || !clickStack->getProperty(0, P_SHORT_NAME, c, CXTextSpan(), false)) c.clear();
    return 0;
}

// --- The found queries: the found text of the found field

template <bool WholeLine, RangeAnswer Answer>
uint16_t answerFoundRange(CXEvalContext &c) {
    CXField *field = foundField();
    uint32_t cardId = 0, start = 0, end = 0;
    // cardId is filled in here and handed on to describeRange, so the text and line come from the
    // card the range belongs to, which need not be the shown one.
    if (!field || !field->getFoundRange(WholeLine, cardId, start, end)) return answerText(c, "");
    return answerText(c, describeRange(*field, cardId, start, end, Answer));
}

uint16_t answerFoundField(CXEvalContext &c) { return answerReference(c, foundField()); }

// --- The selection

uint16_t answerSelectedField(CXEvalContext &c) { return answerReference(c, asField(selectedField)); }

uint16_t answerSelectedObject(CXEvalContext &c) {
    // Cleared before the list is written, so that without a selection the answer is empty and not
    // the context's former value.
    c.clear();
    if (selection) selection->listIds(c);
    return 0;
}

// One row per query without parameters. The template flags choose the range (whole line, then word
// mode) and the last argument its form: clickText and clickChunk find the same range and differ
// only in RA_TEXT against RA_CHUNK.
const struct ClickQueryEntry {
    int16_t code;
    CXSystemQuery::Answer answer;
} clickQueries[] = {
    {F_CLICKCHAR, answerClickRange<false, false, RA_TEXT>},
    {F_CLICKCHARCHUNK, answerClickRange<false, false, RA_CHUNK>},
    {F_CLICKCHUNK, answerClickRange<false, true, RA_CHUNK>},
    {F_CLICKLINE, answerClickRange<true, true, RA_LINE>},
    {F_CLICKTEXT, answerClickRange<false, true, RA_TEXT>},
    {F_CLICKFIELD, answerClickField},
    {F_CLICKH, answerClickH},
    {F_CLICKV, answerClickV},
    {F_CLICKLOC, answerClickLoc},
    {F_CLICKSTACK, answerClickStack},
    {F_FOUNDCHUNK, answerFoundRange<false, RA_CHUNK>},
    {F_FOUNDFIELD, answerFoundField},
    {F_FOUNDLINE, answerFoundRange<true, RA_LINE>},
    {F_FOUNDLOC, answerFoundRange<false, RA_LOC>},
    {F_FOUNDTEXT, answerFoundRange<false, RA_TEXT>},
    {F_SELECTEDFIELD, answerSelectedField},
    {F_SELECTEDOBJECT, answerSelectedObject},
};

// Resolves a reference as the object queries do, in a copy of the context.
CXObject *resolveObject(CXChunk *chunk, CXEvalContext &context) {
    CXObject *object = nullptr;
    uint32_t cardId = 0;
    // Resolving may evaluate expressions inside the reference; the copy keeps their results out of
    // the caller's context. The card id found is dropped, so callers get the object alone.
    CXEvalContext scratch(context);
    return chunk->getObject(scratch, object, cardId, true) ? object : nullptr;
}

} // namespace

// Gives a new node on each call, which the caller owns. Queries that parse something after their
// name have classes of their own; the rest share CXSystemQuery and differ only in the function
// taken from the table.
CXExpression *newClickQuery(int16_t code) {
    switch (code) {
    case F_SELECTEDCHUNK: return new CXSelectedQuery(CXSelectedQuery::SQ_CHUNK);
    case F_SELECTEDLINE: return new CXSelectedQuery(CXSelectedQuery::SQ_LINE);
    case F_SELECTEDLOC: return new CXSelectedQuery(CXSelectedQuery::SQ_LOC);
    case F_SELECTEDTEXT: return new CXSelectedQuery(CXSelectedQuery::SQ_TEXT);
    case F_SELECTEDBUTTON: return new CXSelectedButton;
    default: break;
    }
    for (const ClickQueryEntry &entry : clickQueries)
        if (entry.code == code) return new CXSystemQuery(entry.answer);
    return nullptr;
}

// --- selectedChunk, selectedLine, selectedLoc, selectedText

CXSelectedQuery::~CXSelectedQuery() { delete object; }

// object stays null when the script names none, and eval then turns to the selected field.
int CXSelectedQuery::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    return parseObjectParameter(point, theForm, false, object);
}

int CXSelectedQuery::eval(CXEvalContext &context) {
    CXField *field = asField(selectedField);
    if (object) {
        CXObject *target = resolveObject(object, context);
        // An unresolved reference becomes CT_UNDEFINED, so the one test below covers both a
        // missing object and one of the wrong type.
        const ChunkType type = target ? target->getType() : CT_UNDEFINED;
        if (type != CT_FIELD && type != CT_BUTTON) {
            execError(484);
            return 0;
        }
        // Replaces the selected field even when the target is a button; field is null then, but
        // the button branch returns before it is used.
        field = asField(target);
        // A menu button's selection is its current menu item.
        if (CXButton *button = type == CT_BUTTON ? static_cast<CXButton *>(target) : nullptr) {
            switch (kind) {
            case SQ_TEXT: answerText(context, button->getSelectedText()); break;
            case SQ_LINE: answerText(context, button->getSelectedLine()); break;
            case SQ_CHUNK: answerText(context, button->getSelectedChunk()); break;
            default: answerText(context, ""); break;
            }
            return 1;
        }
    }
    uint32_t start = 0, end = 0;
    if (field && kind == SQ_TEXT) {
        answerText(context, field->getSelectedText());
        return 1;
    }
    // Having nothing selected is no error: eval succeeds with an empty answer. Only selectedLine
    // asks for the range in its whole-line form.
    if (!field || !field->getSelectedRange(kind == SQ_LINE, start, end)) {
        answerText(context, "");
        return 1;
    }
    // Indexed by kind, so the entries must keep the order of CXSelectedQuery::Kind: SQ_LINE is 1
    // and picks RA_LINE. A kind added to the enum needs its entry at the same place.
    static const RangeAnswer answers[] = {RA_CHUNK, RA_LINE, RA_LOC, RA_TEXT};
    answerText(context, describeRange(*field, 0, start, end, answers[kind]));
    return 1;
}

// --- selectedButton

CXSelectedButton::~CXSelectedButton() {
    delete family;
    delete object;
}

int CXSelectedButton::parse(CXScriptPoint &point, bool) {
    recordPosition(point);
    const int of = point.skipToken(KT_FACTOR, KW_PREP_OF, PREP_OF);
    // An error from the scanner ends the parse without a code from here; only a missing "of" is
    // reported as 111.
    if (of == PS_ERROR) return 0;
    if (of != PS_NORMAL) return parseFailed(111, point);
    TokenClass tokenClass;
    // The optional word is read ahead. If it is neither "background" nor "card" it is put back,
    // because the test for "family" below has to read it again.
    if (point.nextToken(tokenClass) == PS_NORMAL) {
        const CXKeywordEntry *entry = nullptr;
        if (point.lookupKeyword(KT_FACTOR, entry) == PS_NORMAL && entry->type == KW_CHUNK &&
            (entry->code == CT_BACKGROUND || entry->code == CT_CARD))
            background = entry->code == CT_BACKGROUND;
        else
            point.backup();
    }
    // Compared as lowercase text and not looked up as a keyword, so "Family" is accepted too.
    if (point.nextToken(tokenClass) != PS_NORMAL || point.getTokenLowercase().view() != "family")
        return parseFailed(345, point);
    if (!point.parseExpression(true, false, family)) return parseFailed(110, point);
    const int ofObject = point.skipToken(KT_FACTOR, KW_PREP_OF, PREP_OF);
    if (ofObject == PS_ERROR) return 0;
    if (ofObject != PS_NORMAL) return 1;
    // Stored before it is parsed, so that after a failed parse the destructor still frees it.
    object = new CXChunk(false);
    return object->parse(point, false) ? 1 : parseFailed(346, point);
}

int CXSelectedButton::eval(CXEvalContext &context) {
    double number = 0.0;
    if (!evalReal(family, context, 485, number)) return 0;
    // Without a default stack the card stays null and the answer is empty; error 486 is kept for
    // an object the script did name.
    CXCard *card = defaultStack ? defaultStack->getCurrentCard() : nullptr;
    if (object) {
        CXObject *target = resolveObject(object, context);
        const ChunkType type = target ? target->getType() : CT_UNDEFINED;
        if (type == CT_CARD)
            card = static_cast<CXCard *>(target);
        else if (type == CT_STACK)
            card = static_cast<CXStack *>(target)->getCurrentCard();
        else
            card = nullptr;
        // Also catches a stack that has no current card.
        if (!card) {
            execError(486);
            return 0;
        }
    }
    std::string answer;
    const double rounded = std::round(number);
    // The range is checked before the cast, since converting a double that does not fit is
    // undefined. Halves round away from zero: 2.5 asks for family 3, while 65535.5 becomes 65536
    // and leaves the answer empty, as do negative numbers from -0.5 down and NaN.
    if (card && rounded >= 0 && rounded <= UINT16_MAX) card->getFamilyHilite(uint16_t(rounded), background, answer);
    answerText(context, answer);
    return 1;
}
