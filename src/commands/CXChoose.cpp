// The choose, doMenu and edit commands, and the scripts of the menu items
// doMenu knows.
#include "CXChoose.h"

#include "CXChunk.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXFileCommands_shared.h"
#include "CXKeywords.h"
#include "CXObject.h"
#include "CXScriptPoint.h"
#include "CXTools.h"
#include "CXVarCell.h"

#include <iterator>
#include <strings.h>

namespace {

// Three commands share one pattern here: parse records the position and builds an operand without
// evaluating it, and exec resolves that operand on each run and then hands the work to the
// environment or to an object. A parse returns 1 on success, and a tokenizer error after an
// optional or required word returns 0 without adding a parse error of its own. For doMenu, the
// table below maps an item's text to a script, and text without a row becomes a message instead.
struct MenuItem {
    const char *name;
    const char *script;
};

// Searched from the last row to the first.
const MenuItem menuItems[] = {
    {"new stack...",
     "create stack\n"
     "    set the mainStack of the topStack to \"Home\"\n"
     "    modal \"Stack Properties\""},
    {"open stack...",
     "answer file \"Choose a stack to open...\"\n"
     "    if it is not empty then\n"
     "    set the cursor to watch\n"
     "    topLevel it\n"
     "    end if"},
    {"close stack", "close this stack"},
    {"compact stack", "compact stack"},
    {"print card", "print this card"},
    {"print stack...", "print this stack"},
    {"quit hypercard", "quit"},
    {"quit", "quit"},
    {"undo", "undo"},
    {"cut", "cut"},
    {"copy", "copy"},
    {"paste", "paste"},
    {"new card", "create card"},
    {"delete card", "delete this card"},
    {"cut card", "cut this card"},
    {"copy card", "copy this card"},
    {"background", "edit background"},
    {"back", "go back"},
    {"home", "go home"},
    {"help", "help"},
    {"recent", "go recent"},
    {"first", "go to first card"},
    {"prev", "go to prev card"},
    {"next", "go to next card"},
    {"last", "go to last card"},
    {"find...", "modeless \"Find\""},
    {"message", "modeless \"Message Box\""},
    {"bring closer", "set the layer of the selobj to the layer of the selobj+1"},
    {"send farther", "set the layer of the selobj to the layer of the selobj-1"},
    {"new button", "create button"},
    {"new field", "create field"},
    {"new background", "create background"},
};
// The count guards the table against an accidental change: adding or dropping a row stops the
// build until this number is changed too.
static_assert(std::size(menuItems) == 32, "doMenu knows 32 items");

// skip-the ::= [ "the" ]      false after a tokenizer error
bool skipThe(CXScriptPoint &point) { return point.skipToken(KT_FACTOR, KW_THE, 0) != PS_ERROR; }

} // namespace

// Both length and text must match, so "quit" (4 characters) never takes the "quit hypercard" row,
// and "new stack" without its dots finds nothing. Empty text matches no row. The result points at
// a string literal, so callers may keep it and must not free it.
const char *menuItemScript(const std::string &item) {
    // The test reads i before lowering it, so the body sees 31 down to 0 and the unsigned index is
    // not used after it wraps. Should two rows ever share a name, the later one wins.
    for (size_t i = std::size(menuItems); i-- > 0;) {
        const char *name = menuItems[i].name;
        if (item.size() == std::char_traits<char>::length(name) && strncasecmp(item.c_str(), name, item.size()) == 0)
            return menuItems[i].script;
    }
    return nullptr;
}

// --- choose

CXChoose::~CXChoose() { delete name; }

int CXChoose::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!skipThe(point)) return 0;
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return parseFailed(28, point);
    const CXKeywordEntry *entry = nullptr;
    // The same keyword table also serves the closing "tool" word, searched for below as KW_END, so
    // finding an entry is not enough: its type must be checked.
    if (point.lookupKeyword(KT_TOOL, entry) == PS_NORMAL && entry->type == KW_TOOL) {
        tool = entry->code;
        // "regular polygon", "spray can": the first word names the tool.
        int more;
        // Further tool words are consumed without touching tool, which keeps the code of the
        // first.
        while ((more = point.skipToken(KT_TOOL, KW_TOOL, 0)) == PS_NORMAL) {
        }
        if (more == PS_ERROR) return 0;
    } else {
        // nextToken has already consumed the word, so it must go back or the expression would lose
        // its first token.
        point.backup();
        if (!point.parseExpression(false, true, name)) return parseFailed(27, point);
    }
    const int end = point.skipToken(KT_TOOL, KW_END, 0);
    if (end == PS_ERROR) return 0;
    return end == PS_NORMAL ? 1 : parseFailed(29, point);
}

ExecStatus CXChoose::exec(CXEvalContext &context) {
    std::string text;
    if (name && !fileio::evaluateName(name, context, text)) return execFailed(56, getLine(), getColumn());
    // A tool word that names no tool ("can" alone) chooses nothing: without
    // an expression there is no text to take the tool from.
    const CXTextSpan toolText = fileio::spanOf(text);
    // Tested only without an expression; with one, tool keeps its initial 0 and the text goes
    // along to toolChoose.
    if (!name && tool == T_UNDEFINED) return execFailed(EE_CHOOSE_BADTOOL, getLine(), getColumn());
    if (!toolChoose(context.object, tool, toolText))
        return execFailed(EE_CHOOSE_BADTOOL, getLine(), getColumn(), toolText);
    return ES_NORMAL;
}

// --- doMenu

CXDoMenu::~CXDoMenu() { delete item; }

int CXDoMenu::parse(CXScriptPoint &point) {
    recordPosition(point);
    return point.parseExpression(false, true, item) ? 1 : parseFailed(76, point);
}

ExecStatus CXDoMenu::exec(CXEvalContext &context) {
    std::string text;
    if (!fileio::evaluateName(item, context, text)) return execFailed(153, getLine(), getColumn());
    if (const char *script = menuItemScript(text)) {
        // With no object in the context the script is skipped, yet the command still ends
        // normally.
        if (context.object) context.object->executeStatements(CXTextSpan(script));
        return ES_NORMAL;
    }
    // The item text is any length: the message is built to fit it.
    const std::string message = "doMenu \"" + text + "\" not implemented";
    // Without a message box variable the message is dropped and an unknown item is no error.
    if (!messageBoxVariable) return ES_NORMAL;
    // The message is built in a context of its own, so the caller's value is not replaced by it.
    // For the item Foo, it receives the 28 characters of doMenu "Foo" not implemented.
    CXEvalContext value(context);
    if (!value.copyText(message.data(), uint32_t(message.size()))) return execFailed(153, getLine(), getColumn());
    messageBoxVariable->set(value, CXTextSpan(), false, true, false);
    return ES_NORMAL;
}

// --- edit

CXEdit::~CXEdit() { delete object; }

int CXEdit::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!skipThe(point)) return 0;
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    const CXKeywordEntry *entry = nullptr;
    // The order matters: the word is looked up only after a normal token, and entry is read only
    // after a successful lookup. The property found is not stored, so exec does the same for each
    // property word.
    if (status != PS_NORMAL || point.lookupKeyword(KT_FACTOR, entry) != PS_NORMAL || entry->type != KW_PROPERTY)
        return parseFailed(83, point);
    const int of = point.skipToken(KT_FACTOR, KW_PREP_OF, PREP_OF);
    if (of == PS_ERROR) return 0;
    if (of != PS_NORMAL) return parseFailed(82, point);
    // Stored in the member before parsing, so the destructor frees the chunk even when its parse
    // fails.
    object = new CXChunk(false);
    return object->parse(point, false) ? 1 : parseFailed(84, point);
}

ExecStatus CXEdit::exec(CXEvalContext &context) {
    CXObject *target = nullptr;
    uint32_t cardId = 0;
    CXEvalContext scratch(context);
    // A successful lookup that leaves target null counts as a failure as well, which protects the
    // call below.
    if (!object->getObject(scratch, target, cardId, true) || !target)
        return execFailed(161, getLine(), getColumn());
    target->editScript();
    return ES_NORMAL;
}
