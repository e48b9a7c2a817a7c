// The create and clone commands.
#include "CXCreate.h"
#include "CXCreate_place.h"

#include "CXButton.h"
#include "CXCard.h"
#include "CXChunk.h"
#include "CXCodes.h"
#include "CXCommandWords.h"
#include "CXDispatch.h"
#include "CXEPS.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXField.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXGlobals.h"
#include "CXGraphic.h"
#include "CXKeywords.h"
#include "CXOsFiles.h"
#include "CXPlayer.h"
#include "CXScriptPoint.h"
#include "CXScrollbar.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <cstdint>
#include <string>

namespace {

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

// Sets the object's name from the expression; 0 after error nameCode
// (the expression) or setCode (the name refused).  Runs scripts
// ("nameChanged").
int nameObject(CXObject *object, CXExpression *name, CXEvalContext &context,
               const CXStatement &statement, uint16_t nameCode, uint16_t setCode) {
    CXEvalContext value(context);
    if (!name->eval(value)) {
        execFailed(nameCode, statement.getLine(), statement.getColumn());
        return 0;
    }
    value.ensureText();
    if (value.kind != VK_TEXT && value.kind != VK_BOTH) value.setEmpty();
    if (!object->setProperty(0, P_NAME, value, CXTextSpan(), CXTextSpan())) {
        execFailed(setCode, statement.getLine(), statement.getColumn());
        return 0;
    }
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// create

CXCreate::~CXCreate() {
    delete name;
    delete container;
    delete it;
}

// create ::= ("create"|"new") ["invisible"] ( type [expr] [("in"|"with") chunk] | "defaultfolder" expr )
int CXCreate::parse(CXScriptPoint &point) {
    recordPosition(point);
    int status = point.skipToken(KT_FACTOR, KW_PROPERTY, P_INVISIBLE);
    if (status == PS_ERROR) return 0;
    if (status == PS_NORMAL) visible = false;
    TokenClass tokenClass;
    status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return parseFailed(65, point);
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_FACTOR, entry) != PS_NORMAL || !entry) return parseFailed(64, point);
    if (entry->type == KW_PROPERTY && entry->code == P_DEFAULTFOLDER) {
        directory = true;
        if (!point.parseExpression(false, true, name)) return parseFailed(63, point);
        return getIt(point, it);
    }
    if (entry->type != KW_CHUNK || !isCreatable(entry->code)) return parseFailed(62, point);
    type = entry->code;

    // An optional name: what does not parse as an expression is left for
    // the container clause.
    CXScriptPoint before(point);
    ++errorSuppressCount;
    const bool named = point.parseExpression(false, true, name) != 0;
    --errorSuppressCount;
    if (!named) point = before;  // the failed parse left no name

    status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status == PS_NORMAL) {
        const CXKeywordEntry *word = nullptr;
        const bool in = point.lookupKeyword(KT_FACTOR, word) == PS_NORMAL && word &&
                        word->type == KW_PREP_IN;
        withClause = !in && type == CT_STACK && tokenClass == TC_IDENTIFIER &&
                     textIsWord(point.getToken(), "with");
        if (in || withClause) {
            container = new CXChunk(false);
            if (!container->parse(point, false)) return parseFailed(61, point);
        } else {
            point.backup();
        }
    }
    return getIt(point, it);
}

ExecStatus CXCreate::exec(CXEvalContext &context) {
    if (directory) return createDirectory(context);
    if (type == CT_STACK) return createStack(context);
    if (defaultStack && defaultStack->getCantModify()) return execFailed(127, getLine(), getColumn());
    if (type == CT_CARD) return createCard(context);
    if (type == CT_BACKGROUND || type == CT_GROUP) return createControl(context, templateGroup);
    if (type == CT_IMAGE) return createControl(context, templateImage);
    if (type == CT_FIELD) return createControl(context, templateField);
    if (type == CT_GRAPHIC) return createControl(context, templateGraphic);
    if (type == CT_BUTTON || type == CT_MENU) return createControl(context, templateButton);
    if (type == CT_SCROLLBAR) return createControl(context, templateScrollbar);
    if (type == CT_PLAYER) return createControl(context, templatePlayer);
    if (type == CT_EPS) {
        // A startUp handler runs before start-up makes the template.
        if (!templateEps) templateEps = new CXEPS;
        return createControl(context, templateEps);
    }
    // The other controls copy their template objects, which cannot copy
    // themselves yet: refused before anything is made.
    return execFailed(125, getLine(), getColumn(), CXTextSpan(typeName(type)));
}

ExecStatus CXCreate::createControl(CXEvalContext &context, CXControl *templateObject) {
    CXObject *holder = nullptr;
    if (container) {
        uint32_t cardId = 0;
        if (!container->getObject(context, holder, cardId, true) || holder->getType() != CT_GROUP) {
            return execFailed(125, getLine(), getColumn());
        }
        if (holder->getStack() != defaultStack) {
            // The copy joins the default stack's lists: a group of another
            // stack cannot hold it.
            return execFailed(125, getLine(), getColumn());
        }
    }
    if (!templateObject || !defaultStack) {
        return execFailed(125, getLine(), getColumn(), CXTextSpan(typeName(type)));
    }
    // The group goes onto the current card, which a stack without cards
    // gets first.
    if (!holder && !defaultStack->findCard(CT_THIS, CXTextSpan())) {
        return execFailed(125, getLine(), getColumn());
    }
    CXObject *const savedOwner = templateObject->getOwner();
    const bool wasVisible = templateObject->getFlag(OF_VISIBLE);
    templateObject->setOwner(holder ? holder : defaultStack);
    if (!visible) templateObject->setFlag(false, OF_VISIBLE);
    CXControl *made = templateObject->clone(false, PLACE_CENTERED);
    templateObject->setFlag(wasVisible, OF_VISIBLE);
    templateObject->setOwner(savedOwner);
    if (!made) return execFailed(125, getLine(), getColumn());
    if (type == CT_MENU) {
        static_cast<CXButton *>(made)->setMenuFlags();
        if (!visible) made->setFlag(false, OF_VISIBLE);
    }
    giveNewIds(made, defaultStack);
    made->attach(holder ? 0 : PLACE_CENTERED);
    return finish(context, made);
}

ExecStatus CXCreate::createDirectory(CXEvalContext &context) {
    std::string path;
    if (secureMode || !evalExpressionText(name, context, path)) return execFailed(126, getLine(), getColumn());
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
            return execFailed(125, getLine(), getColumn());
        }
    }
    if (!templateCard || !defaultStack) {
        return execFailed(125, getLine(), getColumn(), CXTextSpan(typeName(type)));
    }
    // The new card goes after the current one, which a stack without cards
    // gets first.
    defaultStack->findCard(CT_THIS, CXTextSpan());
    CXCard *made = announceNewCard(CXCard::cloneCard(templateCard, true, false));
    return made ? finish(context, made) : ES_ERROR;
}

ExecStatus CXCreate::createStack(CXEvalContext &context) {
    if (!templateStack) return execFailed(125, getLine(), getColumn(), CXTextSpan(typeName(type)));
    CXStack *owner = nullptr;
    if (container) {
        CXObject *found = nullptr;
        uint32_t cardId = 0;
        // Only a stack can hold the new stack until groups can be copied.
        if (!container->getObject(context, found, cardId, true) || found->getType() != CT_STACK) {
            return execFailed(125, getLine(), getColumn());
        }
        owner = static_cast<CXStack *>(found);
    }
    // The default stack the command ends with is the one it began with.
    CXScopedGlobal<CXStack *> keepDefault(defaultStack);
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

// clone ::= "clone" chunk [ "as" expr ]
int CXClone::parse(CXScriptPoint &point) {
    recordPosition(point);
    object = new CXChunk(false);
    if (!object->parse(point, false)) return parseFailed(44, point);
    const int status = point.skipToken(KT_FACTOR, KW_PREP, PREP_AS);
    if (status == PS_ERROR) return 0;
    if (status == PS_NORMAL && !point.parseExpression(false, true, name)) return parseFailed(45, point);
    return getIt(point, it);
}

ExecStatus CXClone::exec(CXEvalContext &context) {
    CXObject *source = nullptr;
    uint32_t cardId = 0;
    if (!object->getObject(context, source, cardId, true)) return execFailed(100, getLine(), getColumn());
    CXStack *stack = source->getStack();
    if (stack && stack->getCantModify()) return execFailed(99, getLine(), getColumn());
    CXScopedGlobal<CXStack *> keepDefault(defaultStack);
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
    case CT_GROUP:
    case CT_GRAPHIC:
    case CT_BUTTON:
    case CT_SCROLLBAR: {
        CXControl *control = static_cast<CXControl *>(source);
        if (!stack || (source->getType() == CT_GROUP && stack->isEditingBackground()))
            return execFailed(98, getLine(), getColumn());
        CXControl *copy = control->clone(false, 0);
        if (!copy) return execFailed(98, getLine(), getColumn());
        copy->setId(0);
        // Into the original's group, else onto the current card, offset
        // from the original as a pasted control is.
        CXObject *holder = control->getOwner();
        if (!holder || holder->getType() != CT_GROUP) copy->setOwner(stack);
        giveNewIds(copy, stack);
        copy->attach(PLACE_OFFSET);
        made = copy;
        break;
    }
    default:
        // Controls cannot copy themselves yet.
        return execFailed(98, getLine(), getColumn(), CXTextSpan(typeName(source->getType())));
    }
    if (!made) return execFailed(98, getLine(), getColumn());
    if (name && !nameObject(made, name, context, *this, 97, 97)) return ES_ERROR;
    return putLongId(made, it, context);
}
