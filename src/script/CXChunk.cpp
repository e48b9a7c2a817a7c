// Chunk expressions: their clauses, the parser that reads them from the
// innermost clause outward, and the resolution of their object part.
#include "CXChunk.h"

#include "CXAudioClip.h"
#include "CXButton.h"
#include "CXCard.h"
#include "CXCardHistory.h"
#include "CXCodes.h"
#include "CXControl.h"
#include "CXEPS.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXGraphic.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXKeywords.h"
#include "CXObjectQueries.h"
#include "CXPlayer.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXScrollbar.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXUIDC.h"
#include "CXVarCell.h"
#include "CXVarref.h"
#include "CXVideoClip.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

// Set by the explicitVariables property: names must be declared.
extern bool explicitVariables;

namespace {

// The function words the chunk parser takes as objects, with the source
// kind each gives.  Every other function word ends the object part.
struct ObjectFunction {
    uint16_t code;
    int32_t kind;
};

const ObjectFunction objectFunctions[] = {
    {F_CLICKCHUNK, CS_FIELD_FUNCTION},     {F_CLICKFIELD, CS_FIELD_FUNCTION},
    {F_CLICKLINE, CS_FIELD_FUNCTION},      {F_CLICKSTACK, CS_CLICK_STACK},
    {F_CLICKTEXT, CS_FIELD_FUNCTION},      {F_ERROROBJECT, CS_ERROR_OBJECT},
    {F_FOCUSEDOBJECT, CS_FIELD_FUNCTION},  {F_FOUNDCHUNK, CS_FIELD_FUNCTION},
    {F_FOUNDFIELD, CS_FIELD_FUNCTION},     {F_FOUNDLINE, CS_FIELD_FUNCTION},
    {F_FOUNDTEXT, CS_FIELD_FUNCTION},      {F_ME, CS_ME},
    {F_MENUOBJECT, CS_MENU_OBJECT},        {F_MOUSECHUNK, CS_FIELD_FUNCTION},
    {F_MOUSECONTROL, CS_FIELD_FUNCTION},   {F_MOUSESTACK, CS_MOUSE_STACK},
    {F_MOUSETEXT, CS_FIELD_FUNCTION},      {F_SELECTEDCHUNK, CS_FIELD_FUNCTION},
    {F_SELECTEDFIELD, CS_FIELD_FUNCTION},  {F_SELECTEDLINE, CS_FIELD_FUNCTION},
    {F_SELECTEDOBJECT, CS_SELECTED_OBJECT}, {F_SELECTEDTEXT, CS_FIELD_FUNCTION},
    {F_TARGET, CS_TARGET},                 {F_TOPSTACK, CS_TOP_STACK},
};

// The template words follow the source kinds 7 to 18 in order.
static_assert(F_TEMPLATESTACK - F_TEMPLATEBUTTON == CS_TEMPLATE_STACK - CS_TEMPLATE_BUTTON,
              "template function codes and source kinds must line up");

// The source kind of an object function word, or 0.
int32_t objectFunctionKind(uint16_t code) {
    if (code >= F_TEMPLATEBUTTON && code <= F_TEMPLATESTACK)
        return CS_TEMPLATE_BUTTON + int32_t(code - F_TEMPLATEBUTTON);
    for (const ObjectFunction &f : objectFunctions)
        if (f.code == code) return f.kind;
    return 0;
}

bool isOrdinal(int32_t code) { return code >= CT_RECENT && code <= CT_ANY; }
bool isObjectType(int32_t type) { return type <= CT_FIELD; }
bool isControlType(int32_t type) { return type >= CT_LAYER && type <= CT_FIELD; }

// The factor-table entry of the token just read, or null.
const CXKeywordEntry *factorEntry(const CXScriptPoint &point) {
    const CXKeywordEntry *entry = nullptr;
    return point.lookupKeyword(KT_FACTOR, entry) == PS_NORMAL ? entry : nullptr;
}

// Reads the next token and keeps it when it is an identifier of the factor
// table with that keyword type; otherwise steps back over it (when one was
// read) and answers null.
const CXKeywordEntry *takeFactorWord(CXScriptPoint &point, uint32_t type) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return nullptr;
    if (tokenClass == TC_IDENTIFIER) {
        const CXKeywordEntry *entry = factorEntry(point);
        if (entry && entry->type == type) return entry;
    }
    point.backup();
    return nullptr;
}

// The destination variable named by the current token: a variable the
// handler sees, else (names need no declaration) a new empty local of the
// handler.  Without a handler only the global variables are visible.
CXVarref *destinationVariable(CXScriptPoint &point) {
    const CXTextSpan name = point.getToken();
    CXVarref *reference = nullptr;
    if (CXScriptHandler *handler = point.getHandler()) {
        if (handler->findVariable(name, reference) == PS_NORMAL && reference) return reference;
        delete reference;
        reference = nullptr;
        if (!explicitVariables && handler->newVariable(name, CXTextSpan(), reference) == PS_NORMAL)
            return reference;
        delete reference;
        return nullptr;
    }
    if (CXVarCell *cell = findGlobalVariable(name)) return new CXVarref(cell);
    return nullptr;
}

void deleteChain(CXChunkClause *chain) {
    while (chain) {
        CXChunkClause *next = chain->next;
        delete chain;
        chain = next;
    }
}

// Whether only blanks, comments and line ends remain at the point.
bool onlyBlanksRemain(CXScriptPoint &point) {
    for (;;) {
        const int status = point.skipSpace();
        if (status == PS_EOF) return true;
        if (status != PS_EOL) return false;
        if (point.skipLine() == PS_EOF) return true;
    }
}

}  // namespace

CXChunkClause::~CXChunkClause() {
    delete start;
    delete end;
}

CXChunk::CXChunk(bool destination) : sourceKind(destination ? CS_DESTINATION : CS_PARSED) {
    namesVariable = true;
}

CXChunk::~CXChunk() {
    delete url;
    deleteChain(stacks);
    delete background;
    delete card;
    deleteChain(groups);
    delete object;
    delete line;
    delete item;
    delete word;
    delete token;
    delete character;
    delete source;
    delete variable;
}

CXVarCell *CXChunk::getVar() {
    if (hasTextClause() || hasObjectClause()) return nullptr;
    if (variable) return variable->getVar();
    if (source && sourceKind == CS_EXPRESSION) return source->getVar();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Parsing

// source ::= factor      (the token just read, and "the" before it, are
// read again as the start of the factor)
int CXChunk::parseSource(CXScriptPoint &point, bool stepOverThe, int32_t kind) {
    point.backup();
    if (stepOverThe) point.backup();
    CXExpression *root = nullptr;
    if (!point.parseExpression(true, true, root)) return parseFailed(32, point);
    source = root;
    if (kind != CS_PARSED) sourceKind = kind;
    return 1;
}

bool CXChunk::storeClause(CXChunkClause *clause) {
    CXChunkClause **slot = nullptr;
    switch (clause->type) {
    case CT_URL:
    case CT_URL_HEADER:
        slot = &url;
        break;
    case CT_STACK:
        clause->next = stacks;
        stacks = clause;
        return true;
    case CT_BACKGROUND:
        slot = &background;
        break;
    case CT_CARD:
        slot = &card;
        break;
    case CT_GROUP:
        clause->next = groups;
        groups = clause;
        return true;
    case CT_AUDIO_CLIP:
    case CT_VIDEO_CLIP:
        slot = &object;
        break;
    case CT_LINE:
        slot = &line;
        break;
    case CT_ITEM:
        slot = &item;
        break;
    case CT_WORD:
        slot = &word;
        break;
    case CT_TOKEN:
        slot = &token;
        break;
    case CT_CHARACTER:
        slot = &character;
        break;
    default:
        if (isControlType(clause->type)) {
            slot = &object;
            break;
        }
        std::fprintf(stderr, "CXChunk: ERROR bad chunk type %d\n", int(clause->type));
        delete clause;
        return true;
    }
    // A second clause for one slot (field 1 of button 2, urlheader x of
    // url y) would lose the first: it is refused as out of order.
    if (*slot) return false;
    *slot = clause;
    return true;
}

// clause ::= [ordinal] type [ ("card" | "bg") control ] [ "id" ] start
// Object clauses take one factor as their start, text clauses a whole
// expression (which stops before "of", "to" and "in").
int CXChunk::parseClause(CXScriptPoint &point, int32_t type, int32_t &ordinal,
                         int32_t &previousType, CXChunkClause *&last, bool &open) {
    const auto outOfOrder = [&](int32_t t) {
        return previousType != CT_UNDEFINED &&
               (previousType < t || (previousType == t && t != CT_GROUP && t != CT_STACK));
    };
    if (outOfOrder(type)) return parseFailed(33, point);
    int32_t scope = 0;
    if (type == CT_CARD || type == CT_BACKGROUND) {
        TokenClass tokenClass;
        const int status = point.nextToken(tokenClass);
        if (status == PS_ERROR) return 0;
        if (status == PS_NORMAL) {
            const CXKeywordEntry *entry =
                tokenClass == TC_IDENTIFIER ? factorEntry(point) : nullptr;
            if (entry && entry->type == KW_CHUNK && isControlType(entry->code)) {
                scope = type;
                type = entry->code;
                if (outOfOrder(type)) return parseFailed(33, point);
            } else {
                point.backup();
            }
        }
    }
    std::unique_ptr<CXChunkClause> clause(new CXChunkClause);
    clause->type = type;
    clause->scope = scope;
    if (ordinal) {
        clause->mode = ordinal;
        ordinal = 0;
    } else {
        clause->mode = takeFactorWord(point, KW_PROPERTY) ? CM_ID : CM_EXPRESSION;
        if (!point.parseExpression(isObjectType(type), false, clause->start)) return parseFailed(39, point);
    }
    if (!storeClause(clause.get())) return parseFailed(33, point);
    if (isObjectType(type)) open = false;
    previousType = type;
    last = clause.release();
    return 1;
}

// objectfunction ::= ("me" | "target" | "selectedfield" | ...) [ "(" ")" ]
int CXChunk::parseFunctionWord(CXScriptPoint &point, uint16_t code, bool the, bool open) {
    const int32_t kind = objectFunctionKind(code);
    if (!kind) {
        // A function of text (word 2 of length(x), char 1 of the date).
        if (open && sourceKind != CS_DESTINATION && (the || hasTextClause()))
            return parseSource(point, the, CS_PARSED);
        point.backup();
        return open ? 0 : 1;
    }
    if (kind == CS_FIELD_FUNCTION && sourceKind != CS_DESTINATION && hasTextClause())
        return parseSource(point, the, CS_PARSED);  // word 2 of the selection
    function = code;
    sourceKind = kind;
    if (kind == CS_ME) scriptObject = point.getObject();
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status != PS_NORMAL) return status == PS_ERROR ? 0 : 1;
    if (tokenClass != TC_LPAREN) {
        point.backup();
        return 1;
    }
    if (point.nextToken(tokenClass) != PS_NORMAL || tokenClass != TC_RPAREN)
        return parseFailed(32, point);
    return 1;
}

// chunk ::= { clause ("of" | "in") } container
int CXChunk::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    bool open = true;  // a container is still needed
    bool the = theForm;
    int32_t ordinal = 0;
    int32_t previousType = CT_UNDEFINED;
    CXChunkClause *last = nullptr;
    for (;;) {
        TokenClass tokenClass;
        const int status = point.nextToken(tokenClass);
        if (status == PS_ERROR) return 0;
        if (status != PS_NORMAL) return open ? parseFailed(37, point) : 1;

        if (tokenClass != TC_IDENTIFIER) {
            // A number, quoted text, parenthesis or operator: the text
            // source (item 2 of "a,b,c", char 1 of (x & y)).
            if (!open) {
                point.backup();
                return 1;
            }
            if (hasObjectClause()) return parseFailed(37, point);
            if (sourceKind != CS_PARSED) return parseFailed(31, point);
            return parseSource(point, false, CS_PARSED);
        }

        const CXKeywordEntry *entry = factorEntry(point);
        if (!entry || entry->type == KW_PROPERTY) {
            // A name: the destination variable, or the source factor.
            if (!open) {
                point.backup();
                return 1;
            }
            if (sourceKind == CS_DESTINATION) {
                if (the) return parseFailed(40, point);
                variable = destinationVariable(point);
                if (!variable) return parseFailed(40, point);
                sourceKind = CS_VARIABLE;
                return variable->parseKey(point);
            }
            return parseSource(point, the, CS_EXPRESSION);
        }

        switch (entry->type) {
        case KW_THE:
            if (!open) {
                point.backup();
                return 1;
            }
            if (sourceKind != CS_DESTINATION && hasTextClause())
                return parseSource(point, false, CS_PARSED);  // word 1 of the result
            the = true;
            continue;
        case KW_CHUNK:
            if (isOrdinal(entry->code)) {
                ordinal = entry->code;
                continue;
            }
            if (entry->code < CT_URL) return parseFailed(30, point);
            if (!parseClause(point, entry->code, ordinal, previousType, last, open)) return 0;
            the = false;
            continue;
        case KW_FUNCTION:
            return parseFunctionWord(point, entry->code, the, open);
        case KW_PREP_OF:
            open = true;
            continue;
        case KW_PREP_IN:
            if (open) continue;
            point.backup();
            return 1;
        case KW_PREP:
            if (open) return parseFailed(34, point);
            point.backup();
            return 1;
        case KW_PREP_TO:
            if (!last || isObjectType(previousType)) {
                point.backup();
                return 1;
            }
            if (last->mode == CM_RANGE) return parseFailed(35, point);
            // An ordinal has no start to range from (first char to 3).
            if (!last->start) return parseFailed(37, point);
            if (!point.parseExpression(false, false, last->end)) return parseFailed(38, point);
            last->mode = CM_RANGE;
            continue;
        case KW_PLURAL_CHUNK:
            if (entry->code != CT_MARKED) return parseFailed(37, point);
            marked = true;
            continue;
        default:
            // Operator words and the like: the end of a complete chunk, or
            // the start of the source factor (char 1 of not x).
            if (!open) {
                point.backup();
                return 1;
            }
            if (hasObjectClause()) return parseFailed(37, point);
            if (sourceKind != CS_PARSED) return parseFailed(31, point);
            return parseSource(point, the, CS_PARSED);
        }
    }
}

// ---------------------------------------------------------------------------
// Object resolution

void CXChunk::takeTextClauses(CXChunk &other) {
    CXChunkClause *CXChunk::*const slots[5] = {&CXChunk::character, &CXChunk::token,
                                               &CXChunk::word, &CXChunk::item, &CXChunk::line};
    for (int i = 0; i < 5; ++i) {
        CXChunkClause *CXChunk::*slot = slots[i];
        if (!(other.*slot)) continue;
        delete (this->*slot);
        this->*slot = other.*slot;
        other.*slot = nullptr;
        // The clause's literals point into the text it was parsed from.
        clauseTexts[i] = other.clauseTexts[i] ? other.clauseTexts[i] : other.parsedText;
        other.clauseTexts[i].reset();
    }
}

int CXChunk::rereadObject(CXEvalContext &context, CXObject *&result, uint32_t &cardId,
                          std::unique_ptr<CXChunk> *textChunk) {
    CXEvalContext value(context);
    const int evaluated = variable ? variable->eval(value) : (source ? source->eval(value) : 0);
    if (!evaluated) return execError(65);
    value.ensureText();
    const CXTextSpan text =
        (value.kind == VK_TEXT || value.kind == VK_BOTH) ? value.text : CXTextSpan();
    // The tokenizer stops at a NUL, which would hide what follows it.
    if (text.length && std::memchr(text.text, '\0', text.length)) return execError(65, text);
    // The inner chunk's literals point into its own copy of the text.  It
    // lives for this evaluation only: this chunk is shared by every run of
    // the statement and keeps no trace of one value's clauses.
    auto inner = std::make_unique<CXChunk>(false);
    inner->parsedText = std::make_shared<const std::string>(text.text, text.length);
    CXScriptPoint point(context.object, context.script, inner->parsedText->c_str());
    point.setHandler(context.handler);
    ++errorSuppressCount;
    const bool parsed = inner->parse(point, false) && onlyBlanksRemain(point);
    --errorSuppressCount;
    if (parsed && inner->getObject(context, result, cardId, false)) {
        if (textChunk) *textChunk = std::move(inner);
        return 1;
    }
    return execError(65, CXTextSpan(*inner->parsedText));
}

namespace {

// The template object of a template source kind (7 to 18, in that order).
CXObject *templateObject(int32_t kind) {
    switch (kind - CS_TEMPLATE_BUTTON) {
    case 0: return templateButton;
    case 1: return templateCard;
    case 2: return templateField;
    case 3: return templateGroup;
    case 4: return templateImage;
    case 5: return templateGraphic;
    case 6: return templateEps;
    case 7: return templateScrollbar;
    case 8: return templateAudioClip;
    case 9: return templateVideoClip;
    case 10: return templatePlayer;
    case 11: return templateStack;
    default: return nullptr;
    }
}

// The clause's start value as text, held by the caller's string.  An id is
// rounded to an integer.  False when the expression fails.
bool clauseText(const CXChunkClause &clause, CXEvalContext &context, std::string &out) {
    out.clear();
    if (!clause.start) return true;
    CXEvalContext value(context);
    if (!clause.start->eval(value)) return false;
    if (clause.mode == CM_ID && value.hasNumber() && std::isfinite(value.number) &&
        value.number >= 0.0 && value.number < 4294967296.0) {
        out = std::to_string(uint64_t(std::llround(value.number)));
        return true;
    }
    value.ensureText();
    if (value.kind == VK_TEXT || value.kind == VK_BOTH) out.assign(value.text.text, value.text.length);
    return true;
}

bool isLookupMode(int32_t mode) {
    return (mode >= CT_FIRST && mode <= CT_ANY) || mode == CM_ID || mode == CM_EXPRESSION;
}

bool isClipType(int32_t type) { return type == CT_AUDIO_CLIP || type == CT_VIDEO_CLIP; }

CXStack *currentCardStack(CXObject *object) {
    CXStack *stack = object->getStack();
    return stack ? stack : defaultStack;
}

// The field (or control) a field function names: the selected functions
// the field holding the selection, "focusedObject" the control with the
// keyboard focus (else the card) as the query answers it, the
// mouse functions the control under the mouse while a stack has the
// pointer, the click functions the field last clicked, the found functions
// the field holding the found text.
CXObject *fieldFunctionObject(int32_t function) {
    switch (function) {
    case F_CLICKCHUNK:
    case F_CLICKFIELD:
    case F_CLICKLINE:
    case F_CLICKTEXT:
        return clickField;
    case F_FOUNDCHUNK:
    case F_FOUNDFIELD:
    case F_FOUNDLINE:
    case F_FOUNDTEXT:
        return CXField::getFound().field;
    case F_SELECTEDCHUNK:
    case F_SELECTEDFIELD:
    case F_SELECTEDLINE:
    case F_SELECTEDTEXT:
        return selectedField;
    case F_MOUSECHUNK:
    case F_MOUSECONTROL:
    case F_MOUSETEXT:
        return mouseStack ? controlUnderMouse : nullptr;
    case F_FOCUSEDOBJECT:
        return findFocusedObject();
    default:
        return nullptr;
    }
}

}  // namespace

// The object a function word or a reread text names, or null after
// execution error 88 (or 65 for a reread).
int CXChunk::getStartObject(CXEvalContext &context, CXObject *&start, uint32_t &cardId, bool reread,
                            std::unique_ptr<CXChunk> *textChunk) {
    start = nullptr;
    switch (sourceKind) {
    case CS_VARIABLE:
    case CS_EXPRESSION:
        if (!reread) return execError(65);
        return rereadObject(context, start, cardId, textChunk);
    case CS_ME:
        start = scriptObject;
        break;
    case CS_MENU_OBJECT:
        start = menuObject;
        break;
    case CS_TARGET:
        start = messageTarget;
        break;
    case CS_ERROR_OBJECT:
        start = errorObject;
        break;
    case CS_FIELD_FUNCTION:
        start = fieldFunctionObject(function);
        break;
    case CS_SELECTED_OBJECT:
        start = selection ? selection->getFirst() : nullptr;
        break;
    case CS_TOP_STACK:
        start = topStack;
        break;
    case CS_CLICK_STACK:
        start = clickStack;
        break;
    case CS_MOUSE_STACK:
        start = mouseStack;
        break;
    default:
        break;
    }
    if (!start) return execError(88);
    return 1;
}

int CXChunk::getObject(CXEvalContext &context, CXObject *&result, uint32_t &cardId, bool reread,
                       std::unique_ptr<CXChunk> *textChunk) {
    result = nullptr;
    cardId = 0;
    ObjectWalk walk;
    if (sourceKind == CS_PARSED || sourceKind == CS_DESTINATION) {
        if (url || !(stacks || background || card || groups || object)) return 0;
        walk.stack = defaultStack;
    } else if (sourceKind >= CS_TEMPLATE_BUTTON && sourceKind <= CS_TEMPLATE_STACK) {
        result = templateObject(sourceKind);
        if (!result) execError(88);
        return result ? 1 : 0;
    } else {
        CXObject *start = nullptr;
        uint32_t startCard = 0;
        if (!getStartObject(context, start, startCard, reread, textChunk)) return 0;
        const bool fromText = sourceKind == CS_VARIABLE || sourceKind == CS_EXPRESSION;
        // A control or clip is the answer, seen on the current card of its
        // stack (or on the card a reread reference named).
        if (!startWalk(start, walk)) {
            result = start;
            CXStack *stack = currentCardStack(start);
            CXCard *current = stack ? stack->getCurrentCard() : nullptr;
            cardId = fromText ? startCard : (current ? current->getId() : 0);
            return 1;
        }
        if (!stacks && !background && !card && !groups && !object) {
            result = start;
            cardId = walk.card ? walk.card->getId() : startCard;
            return 1;
        }
    }
    if (!resolveStacks(context, walk)) return 0;
    if (object && isClipType(object->type)) return resolveClip(context, walk, result);
    if (!resolveBackground(context, walk)) return 0;
    if (!card && !groups && !object) {
        result = walk.background ? static_cast<CXObject *>(walk.background) : walk.stack;
        return 1;
    }
    if (!resolveCard(context, walk)) return 0;
    if (walk.card) cardId = walk.card->getId();
    if (!resolveGroups(context, walk)) return 0;
    if (object) return resolveControl(context, walk, result);
    if (walk.group) {
        result = walk.group;
        return 1;
    }
    result = walk.card;
    return 1;
}

// A stack, card or group named by a function or a text sets where the
// clauses start; false for a control or clip (or anything else).
bool CXChunk::startWalk(CXObject *start, ObjectWalk &walk) {
    switch (start->getType()) {
    case CT_STACK:
        walk.stack = static_cast<CXStack *>(start);
        return true;
    case CT_CARD:
        walk.card = static_cast<CXCard *>(start);
        walk.stack = currentCardStack(start);
        return true;
    case CT_GROUP:
        walk.group = static_cast<CXGroup *>(start);
        walk.background = walk.group;
        walk.stack = currentCardStack(start);
        walk.card = walk.stack ? walk.stack->getCurrentCard() : nullptr;
        return true;
    default:
        return false;
    }
}

int CXChunk::resolveStacks(CXEvalContext &context, ObjectWalk &walk) {
    std::string text;
    bool first = true;
    for (const CXChunkClause *clause = stacks; clause; clause = clause->next, first = false) {
        if (clause->mode == CT_THIS) continue;
        if ((clause->mode != CM_ID && clause->mode != CM_EXPRESSION) || !clauseText(*clause, context, text)) {
            return execError(68);
        }
        const CXTextSpan name(text);
        uint32_t number = 0;
        CXStack *from = walk.stack ? walk.stack : defaultStack;
        CXStack *found = nullptr;
        if (!from) {
            found = nullptr;
        } else if (clause->mode == CM_ID) {
            if (textToUint32(name, number))
                found = first ? from->findStackById(number) : from->findSubstackById(number);
        } else {
            found = first ? from->findStackByName(name) : from->findSubstack(name);
        }
        if (!found) return execError(87, name);
        walk.stack = found;
    }
    if (!walk.stack) return execError(87);
    return 1;
}

int CXChunk::resolveClip(CXEvalContext &context, ObjectWalk &walk, CXObject *&result) {
    std::string text;
    if (object->start && !clauseText(*object, context, text)) return execError(65);
    const CXTextSpan name(text);
    const ChunkType type = ChunkType(object->type);
    result = walk.stack->findClip(ChunkType(object->mode), name, type);
    if (!result && object->mode == CM_EXPRESSION) result = walk.stack->findObjectByName(type, name);
    // Running players and the playing audio clip come with the media code.
    if (!result) return execError(85, name);
    return 1;
}

int CXChunk::resolveBackground(CXEvalContext &context, ObjectWalk &walk) {
    if (!background) return 1;
    std::string text;
    if (!isLookupMode(background->mode) && background->mode != CT_THIS) return execError(58);
    if (!clauseText(*background, context, text)) return execError(58);
    CXObject *group = walk.stack->findBackground(ChunkType(background->mode), CXTextSpan(text));
    walk.background = group && group->getType() == CT_GROUP ? static_cast<CXGroup *>(group) : nullptr;
    if (!walk.background) return execError(83, CXTextSpan(text));
    walk.group = nullptr;
    return 1;
}

int CXChunk::resolveCard(CXEvalContext &context, ObjectWalk &walk) {
    CXStack *stack = walk.stack;
    if (card) {
        std::string text;
        if (card->mode == CT_RECENT) {
            // One entry back in the recent-card history.
            walk.card = recentCards ? recentCards->getCardAt(-1) : nullptr;
        } else if ((card->mode != CT_THIS && !isLookupMode(card->mode) && card->mode != CT_NEXT &&
                    card->mode != CT_PREV) ||
                   !clauseText(*card, context, text)) {
            return execError(59);
        } else {
            if (walk.background) stack->setBackgroundFilter(walk.background);
            if (marked) stack->setMarkedOnly();
            walk.card = stack->findCard(ChunkType(card->mode), CXTextSpan(text));
            stack->clearMarkedOnly();
            stack->clearBackgroundFilter();
        }
        if (!walk.card) return execError(84, CXTextSpan(text));
        walk.group = nullptr;
        return 1;
    }
    if (!walk.card && !walk.background) {
        walk.card = stack->findCard(CT_THIS, CXTextSpan());
        walk.cardByDefault = true;
    }
    if (!walk.card && !(walk.background && (groups || object))) return execError(84);
    return 1;
}

int CXChunk::resolveGroups(CXEvalContext &context, ObjectWalk &walk) {
    std::string text;
    for (const CXChunkClause *clause = groups; clause; clause = clause->next) {
        if (!isLookupMode(clause->mode) || !clauseText(*clause, context, text)) return execError(58);
        const CXTextSpan name(text);
        CXGroup *inside = walk.group ? walk.group : walk.background;
        CXObject *found = nullptr;
        if (inside)
            found = inside->findControl(ChunkType(clause->mode), name, CT_GROUP);
        else if (walk.card)
            found = walk.card->findControl(ChunkType(clause->mode), name, CT_GROUP, ChunkType(clause->scope));
        if (!found || found->getType() != CT_GROUP) return execError(83, name);
        walk.group = static_cast<CXGroup *>(found);
    }
    return 1;
}

int CXChunk::resolveControl(CXEvalContext &context, ObjectWalk &walk, CXObject *&result) {
    std::string text;
    if (!isLookupMode(object->mode) || !clauseText(*object, context, text)) return execError(65);
    const CXTextSpan name(text);
    const ChunkType type = ChunkType(object->type);
    if (type == CT_MENU) {
        CXGroup *bar = menubar ? menubar : defaultMenubar;
        result = bar ? bar->findControl(ChunkType(object->mode), name, CT_MENU) : nullptr;
    } else if (walk.group) {
        result = walk.group->findControl(ChunkType(object->mode), name, type);
    } else if (walk.card) {
        result = walk.card->findControl(ChunkType(object->mode), name, type, ChunkType(object->scope));
    } else if (walk.background) {
        result = walk.background->findControl(ChunkType(object->mode), name, type);
    }
    // A control named by id or name may be on another card of the stack.
    if (!result && walk.cardByDefault && !walk.group) {
        uint32_t controlId = 0;
        if (object->mode == CM_ID && textToUint32(name, controlId))
            result = walk.stack->getControlById(type, controlId);
        else if (object->mode == CM_EXPRESSION && !textToUint32(name, controlId))
            result = walk.stack->getControlByName(type, name);
    }
    if (!result) return execError(85, name);
    return 1;
}

// ---------------------------------------------------------------------------
// Object properties

// The object whose property is read or set (73 when there is none; 61 for a
// text range of no field).
int CXChunk::getPropertyTarget(CXEvalContext &context, CXObject *&found, uint32_t &cardId) {
    found = nullptr;
    cardId = 0;
    std::unique_ptr<CXChunk> textChunk;
    if (!getObject(context, found, cardId, true, &textChunk)) return execError(73);
    if (namesText(textChunk)) return execError(61);
    return 1;
}

int CXChunk::getProperty(PropertyCode code, CXEvalContext &context, CXTextSpan customName,
                         bool effective) {
    if (hasTextClause()) return fieldTextProperty(code, context, effective, false);
    CXObject *found = nullptr;
    uint32_t cardId = 0;
    if (!getPropertyTarget(context, found, cardId)) return 0;
    if (found->getProperty(cardId, code, context, customName, effective)) return 1;
    return execError(86);
}

int CXChunk::setProperty(PropertyCode code, CXEvalContext &context, CXTextSpan setName,
                         CXTextSpan key) {
    if (hasTextClause()) return fieldTextProperty(code, context, false, true);
    CXObject *found = nullptr;
    uint32_t cardId = 0;
    if (!getPropertyTarget(context, found, cardId)) return 0;
    if (found->setProperty(cardId, code, context, setName, key)) return 1;
    return execError(86);
}
