// The create and clone commands.
#include "CXCreate.h"
#include "CXCreate_place.h"

#include "CXCard.h"
#include "CXChunk.h"
#include "CXCodes.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGroup.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXOsFiles.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// A card the command made joins its stack without messages: it is told it
// is new here.  Runs scripts, which may delete it; null then.
CXCard *announceNewCard(CXCard *card) {
    if (!card) return nullptr;
    CXStack *stack = card->getStack();
    card->sendMessage("newCard");
    return stack && stack->cardNumber(card) != 0 ? card : nullptr;
}

int parseError(uint16_t code, const CXScriptPoint &point) {
    if (parseErrors) parseErrors->addAtPoint(code, point);
    return 0;
}

void execError(uint16_t code, const CXStatement &statement, CXTextSpan text = CXTextSpan()) {
    if (execErrors) execErrors->addWithText(code, statement.getLine(), statement.getColumn(), text);
}

// The object words create accepts; every other chunk word is parse error 62.
bool isCreatable(int32_t type) {
    switch (type) {
    case CT_STACK:
    case CT_BACKGROUND:
    case CT_CARD:
    case CT_GROUP:
    case CT_BUTTON:
    case CT_MENU:
    case CT_SCROLLBAR:
    case CT_PLAYER:
    case CT_IMAGE:
    case CT_GRAPHIC:
    case CT_EPS:
    case CT_FIELD:
        return true;
    default:
        return false;
    }
}

// The name of an object type in error texts.
const char *typeName(int32_t type) {
    switch (type) {
    case CT_STACK: return "stack";
    case CT_AUDIO_CLIP: return "audioClip";
    case CT_VIDEO_CLIP: return "videoClip";
    case CT_BACKGROUND: return "background";
    case CT_CARD: return "card";
    case CT_GROUP: return "group";
    case CT_BUTTON: return "button";
    case CT_MENU: return "menu";
    case CT_SCROLLBAR: return "scrollbar";
    case CT_PLAYER: return "player";
    case CT_IMAGE: return "image";
    case CT_GRAPHIC: return "graphic";
    case CT_EPS: return "EPS";
    case CT_MAGNIFY: return "magnifier";
    case CT_COLOR_PALETTE: return "colorPalette";
    case CT_FIELD: return "field";
    default: return "object";
    }
}

bool tokenIs(const CXScriptPoint &point, const char *word) {
    const CXTextSpan token = point.getToken();
    const uint32_t n = uint32_t(std::char_traits<char>::length(word));
    return token.length == n && textEqualNoCase(token.text, word, n);
}

// The value of an expression as text.  False when it fails.
bool evalText(CXExpression *expression, CXEvalContext &context, std::string &out) {
    CXEvalContext value(context);
    if (!expression->eval(value)) return false;
    value.ensureText();
    if (value.kind == VK_TEXT || value.kind == VK_BOTH) out.assign(value.text.text, value.text.length);
    else out.clear();
    return true;
}

// Sets the object's name from the expression; 0 after error nameCode
// (the expression) or setCode (the name refused).  Runs scripts
// ("nameChanged").
int nameObject(CXObject *object, CXExpression *name, CXEvalContext &context,
               const CXStatement &statement, uint16_t nameCode, uint16_t setCode) {
    CXEvalContext value(context);
    if (!name->eval(value)) {
        execError(nameCode, statement);
        return 0;
    }
    value.ensureText();
    if (value.kind != VK_TEXT && value.kind != VK_BOTH) value.setEmpty();
    if (!object->setProperty(0, P_NAME, value, CXTextSpan(), CXTextSpan())) {
        execError(setCode, statement);
        return 0;
    }
    return 1;
}

// Puts the object's long id into "it".
ExecStatus putLongId(CXObject *object, CXVarref *it, CXEvalContext &context) {
    const std::string id = object->getLongId();
    CXEvalContext value(context);
    if (!value.copyText(id.data(), uint32_t(id.size()))) return ES_ERROR;
    return it->set(value, false) ? ES_NORMAL : ES_ERROR;
}

// Restores the default stack when a command that changed it ends.
struct DefaultStackKeeper {
    CXStack *saved = defaultStack;
    ~DefaultStackKeeper() { defaultStack = saved; }
};

}  // namespace

// ---------------------------------------------------------------------------
// create

CXCreate::~CXCreate() {
    delete name;
    delete container;
    delete it;
}

int CXCreate::parse(CXScriptPoint &point) {
    recordPosition(point);
    int status = point.skipToken(KT_FACTOR, KW_PROPERTY, P_INVISIBLE);
    if (status == PS_ERROR) return 0;
    if (status == PS_NORMAL) visible = false;
    TokenClass tokenClass;
    status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return parseError(65, point);
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_FACTOR, entry) != PS_NORMAL || !entry) return parseError(64, point);
    if (entry->type == KW_PROPERTY && entry->code == P_DEFAULTFOLDER) {
        directory = true;
        if (!point.parseExpression(false, true, name)) return parseError(63, point);
        return getIt(point, it);
    }
    if (entry->type != KW_CHUNK || !isCreatable(entry->code)) return parseError(62, point);
    type = entry->code;

    // An optional name: what does not parse as an expression is left for
    // the container clause.
    CXScriptPoint before(point);
    ++errorSuppressCount;
    const bool named = point.parseExpression(false, true, name) != 0;
    --errorSuppressCount;
    if (!named) {
        delete name;
        name = nullptr;
        point = before;
    }

    status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status == PS_NORMAL) {
        const CXKeywordEntry *word = nullptr;
        const bool in = point.lookupKeyword(KT_FACTOR, word) == PS_NORMAL && word &&
                        word->type == KW_PREP_IN;
        withClause = !in && type == CT_STACK && tokenClass == TC_IDENTIFIER && tokenIs(point, "with");
        if (in || withClause) {
            container = new CXChunk(false);
            if (!container->parse(point, false)) return parseError(61, point);
        } else {
            point.backup();
        }
    }
    return getIt(point, it);
}

ExecStatus CXCreate::exec(CXEvalContext &context) {
    if (directory) return createDirectory(context);
    if (type == CT_STACK) return createStack(context);
    if (defaultStack && defaultStack->getCantModify()) {
        execError(127, *this);
        return ES_ERROR;
    }
    if (type == CT_CARD) return createCard(context);
    if (type == CT_BACKGROUND || type == CT_GROUP) return createGroup(context);
    // Controls copy their template objects, which cannot copy themselves
    // yet: refused before anything is made.
    execError(125, *this, CXTextSpan(typeName(type)));
    return ES_ERROR;
}

ExecStatus CXCreate::createGroup(CXEvalContext &context) {
    CXObject *holder = nullptr;
    if (container) {
        uint32_t cardId = 0;
        if (!container->getObject(context, holder, cardId, true) || holder->getType() != CT_GROUP) {
            execError(125, *this);
            return ES_ERROR;
        }
        if (holder->getStack() != defaultStack) {
            // The copy joins the default stack's lists: a group of another
            // stack cannot hold it.
            execError(125, *this);
            return ES_ERROR;
        }
    }
    if (!templateGroup || !defaultStack) {
        execError(125, *this, CXTextSpan(typeName(type)));
        return ES_ERROR;
    }
    // The group goes onto the current card, which a stack without cards
    // gets first.
    if (!holder && !defaultStack->findCard(CT_THIS, CXTextSpan())) {
        execError(125, *this);
        return ES_ERROR;
    }
    CXObject *const savedOwner = templateGroup->getOwner();
    const bool wasVisible = templateGroup->getFlag(OF_VISIBLE);
    templateGroup->setOwner(holder ? holder : defaultStack);
    if (!visible) templateGroup->setFlag(false, OF_VISIBLE);
    CXControl *made = templateGroup->clone(false, PLACE_CENTERED);
    templateGroup->setFlag(wasVisible, OF_VISIBLE);
    templateGroup->setOwner(savedOwner);
    if (!made) {
        execError(125, *this);
        return ES_ERROR;
    }
    placeNewControl(made, holder, defaultStack, defaultStack->getCurrentCard(), true);
    return finish(context, made);
}

ExecStatus CXCreate::createDirectory(CXEvalContext &context) {
    std::string path;
    if (secureMode || !evalText(name, context, path)) {
        execError(126, *this);
        return ES_ERROR;
    }
    const bool made = !path.empty() && path.find('\0') == std::string::npos &&
                      osCreateDirectory(path.c_str());
    if (resultVariable)
        resultVariable->setText(made ? CXTextSpan() : CXTextSpan("Can't create that directory."));
    return ES_NORMAL;
}

ExecStatus CXCreate::createCard(CXEvalContext &context) {
    if (container) {
        // A card goes into a background group; there are none to name yet.
        CXObject *found = nullptr;
        uint32_t cardId = 0;
        if (!container->getObject(context, found, cardId, true) || found->getType() != CT_GROUP) {
            execError(125, *this);
            return ES_ERROR;
        }
    }
    if (!templateCard || !defaultStack) {
        execError(125, *this, CXTextSpan(typeName(type)));
        return ES_ERROR;
    }
    // The new card goes after the current one, which a stack without cards
    // gets first.
    defaultStack->findCard(CT_THIS, CXTextSpan());
    CXCard *made = announceNewCard(CXCard::cloneCard(templateCard, true, false));
    return made ? finish(context, made) : ES_ERROR;
}

ExecStatus CXCreate::createStack(CXEvalContext &context) {
    if (!templateStack) {
        execError(125, *this, CXTextSpan(typeName(type)));
        return ES_ERROR;
    }
    CXStack *owner = nullptr;
    if (container) {
        CXObject *found = nullptr;
        uint32_t cardId = 0;
        // Only a stack can hold the new stack until groups can be copied.
        if (!container->getObject(context, found, cardId, true) || found->getType() != CT_STACK) {
            execError(125, *this);
            return ES_ERROR;
        }
        owner = static_cast<CXStack *>(found);
    }
    DefaultStackKeeper keeper;
    const bool wasVisible = templateStack->getFlag(OF_VISIBLE);
    if (!visible) templateStack->setFlag(false, OF_VISIBLE);
    CXStack *made = templateStack->cloneStack();
    templateStack->setFlag(wasVisible, OF_VISIBLE);
    // The template stack holds no cards: the new stack starts with its
    // first card, copied from the template card.
    made->findCard(CT_THIS, CXTextSpan());
    if (owner) {
        // Made a substack of the container's main stack.
        if (dispatcher) dispatcher->removeStack(made);
        owner->getMainStack()->addSubstack(made);
    }
    defaultStack = made;
    return finish(context, made);
}

ExecStatus CXCreate::finish(CXEvalContext &context, CXObject *made) {
    if (name && !nameObject(made, name, context, *this, 126, 127)) return ES_ERROR;
    return putLongId(made, it, context);
}

// ---------------------------------------------------------------------------
// clone

CXClone::~CXClone() {
    delete object;
    delete name;
    delete it;
}

int CXClone::parse(CXScriptPoint &point) {
    recordPosition(point);
    object = new CXChunk(false);
    if (!object->parse(point, false)) return parseError(44, point);
    const int status = point.skipToken(KT_FACTOR, KW_PREP, PREP_AS);
    if (status == PS_ERROR) return 0;
    if (status == PS_NORMAL && !point.parseExpression(false, true, name)) return parseError(45, point);
    return getIt(point, it);
}

ExecStatus CXClone::exec(CXEvalContext &context) {
    CXObject *source = nullptr;
    uint32_t cardId = 0;
    if (!object->getObject(context, source, cardId, true)) {
        execError(100, *this);
        return ES_ERROR;
    }
    CXStack *stack = source->getStack();
    if (stack && stack->getCantModify()) {
        execError(99, *this);
        return ES_ERROR;
    }
    DefaultStackKeeper keeper;
    CXObject *made = nullptr;
    switch (source->getType()) {
    case CT_STACK: {
        CXStack *copy = static_cast<CXStack *>(source)->cloneStack();
        if (!name) copy->setName("Copy of " + source->getName());
        defaultStack = copy;
        copy->open();
        made = copy;
        break;
    }
    case CT_CARD:
        if (defaultStack) defaultStack->findCard(CT_THIS, CXTextSpan());
        made = announceNewCard(CXCard::cloneCard(static_cast<CXCard *>(source), true, true));
        break;
    case CT_GROUP: {
        CXGroup *group = static_cast<CXGroup *>(source);
        if (!stack || stack->isEditingBackground()) {
            execError(98, *this);
            return ES_ERROR;
        }
        CXControl *copy = group->clone(false, 0);
        copy->setId(0);
        // Offset from the original, as a pasted control is.
        CXRect rect = copy->getRect();
        rect.x = int16_t(std::min(int32_t(rect.x) + 32, int32_t(INT16_MAX)));
        rect.y = int16_t(std::min(int32_t(rect.y) + 32, int32_t(INT16_MAX)));
        copy->setRect(rect);
        CXObject *holder = group->getOwner();
        placeNewControl(copy, holder && holder->getType() == CT_GROUP ? holder : nullptr, stack,
                        stack->getCurrentCard(), false);
        made = copy;
        break;
    }
    default:
        // Controls cannot copy themselves yet.
        execError(98, *this, CXTextSpan(typeName(source->getType())));
        return ES_ERROR;
    }
    if (!made) {
        execError(98, *this);
        return ES_ERROR;
    }
    if (name && !nameObject(made, name, context, *this, 97, 97)) return ES_ERROR;
    return putLongId(made, it, context);
}
