// Functions that let a running handler look at itself and at the script
// engine: parameters, variables, the result, me and the target, value, the
// vocabulary, pending messages, front and back scripts, colours and fonts.
#include "CXIntrospectionFunctions.h"

#include "CXChunk.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXFontList.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXObject.h"
#include "CXObjectList.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <string>

// The value is cleared first, so a missing result variable gives empty instead of whatever the
// context held before. The evaluation succeeds either way.
int CXTheResult::eval(CXEvalContext &context) {
    context.clear();
    if (resultVariable) resultVariable->eval(context, false);
    return 1;
}

// --- The running handler

// handler-function ::= noargs
int CXHandlerFunction::parse(CXScriptPoint &point, bool theForm) {
    // The handler is taken at parse time because the eval methods of the derived classes have only
    // this pointer to reach the parameters and names.
    handler = point.getHandler();
    return CXFunction::parse(point, theForm);
}

// param ::= "(" expr ")" | <after "the"> "of" factor
int CXParam::parse(CXScriptPoint &point, bool theForm) {
    handler = point.getHandler();
    return CXOneArgFunction::parse(point, theForm);
}

int CXParam::eval(CXEvalContext &context) {
    int32_t n;
    if (!evalInt4(operand, context, argumentCode, n)) return 0;
    // A negative number is as far out of range as a number can be.
    const uint32_t index = n < 0 ? UINT32_MAX : uint32_t(n);
    // No handler and an index that getParam refuses both end in error 346. The report quotes the
    // signed n, so param(-1) shows -1, not 4294967295.
    if (handler && handler->getParam(index, context)) return 1;
    execError(346, CXTextSpan(std::to_string(n)));
    return 0;
}

int CXParamCount::eval(CXEvalContext &context) {
    // Without a handler the count is 0, not an error, unlike param, which fails.
    context.setInteger(handler ? handler->getParamCount() : 0);
    return 1;
}

// Builds the list piece by piece in the context. For a handler foo called with 1 and b, the name
// comes first, then a blank and "1", then a comma and "b", giving foo "1","b". Without arguments
// only the name remains.
int CXParams::eval(CXEvalContext &context) {
    context.clear();
    if (!handler) return 1;
    context.concat(handler->getName(), CD_NONE, true);
    const uint16_t count = handler->getParamCount();
    // Each argument is evaluated in a context of its own, since the list built so far lives in the
    // caller's context and would be overwritten.
    CXEvalContext argument(context, CXEvalContext::EmptyValue{});
    // Arguments count from 1, as in param, but cells count from 0, hence n - 1 below.
    for (uint16_t n = 1; n <= count; ++n) {
        // A property handler counts its value among the arguments without
        // giving it a slot: the list ends where the slots do.
        CXVarCell *cell = handler->getParameterCell(uint16_t(n - 1));
        if (!cell) break;
        cell->eval(argument, false);
        argument.ensureText();
        // An array has no text to show, so it appears as an empty pair of quotes and the later
        // arguments keep their places.
        const CXTextSpan text = argument.kind == VK_ARRAY ? CXTextSpan() : argument.text;
        context.concat(CXTextSpan(n == 1 ? " \"" : ",\""), CD_NONE, false);
        context.concat(text, CD_NONE, false);
        context.concat(CXTextSpan("\""), CD_NONE, false);
    }
    return 1;
}

int CXVariables::eval(CXEvalContext &context) {
    context.clear();
    // The flag true asks for the line of globals as well; localNames passes false to the same
    // lister.
    if (handler) handler->listVariableNames(context, true);
    return 1;
}

int CXLocals::eval(CXEvalContext &context) {
    context.clear();
    if (handler) handler->listVariableNames(context, false);
    return 1;
}

// --- value

CXValueFunction::~CXValueFunction() {
    // Either pointer may still be null, after a parse that stopped early or a form without an
    // object; deleting null does nothing.
    delete operand;
    delete object;
}

// value ::= <after "the"> "of" factor | "(" expr [ "," chunk ] ( ")" | "," )
int CXValueFunction::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    handler = point.getHandler();
    // The form after "the" returns before an object could be read, so it is evaluated in the
    // handler's scope.
    if (theForm) {
        if (parseOneArgument(point, true, operand)) return 1;
        return parseFailed(414, point);
    }
    TokenClass tokenClass;
    int result = point.nextToken(tokenClass);
    if (result != PS_NORMAL || tokenClass != TC_LPAREN) {
        // A token that itself failed (PS_ERROR) ends the parse without a further code; 112 is for
        // a readable token that is no "(" or for none at all.
        if (result != PS_ERROR) parseFailed(112, point);
        return 0;
    }
    if (!point.parseExpression(false, false, operand)) return parseFailed(414, point);
    result = point.nextToken(tokenClass);
    if (result == PS_NORMAL && tokenClass == TC_COMMA) {
        // The chunk is stored in the member before it is parsed, so the destructor frees it even
        // when its parse fails.
        object = new CXChunk(false);
        if (!object->parse(point, false)) return parseFailed(415, point);
        result = point.nextToken(tokenClass);
    }
    // A comma can only close after an object: without one, the comma that follows the expression
    // has already been taken as the start of the object.
    if (result == PS_NORMAL && (tokenClass == TC_RPAREN || tokenClass == TC_COMMA)) return 1;
    if (result != PS_ERROR) parseFailed(113, point);
    return 0;
}

// The context carries the expression's text in and its value out. Without a handler the evaluation
// gets null for both scope arguments.
int CXValueFunction::evalInScope(CXEvalContext &context) {
    if (handler) return handler->evalExpression(context);
    return evalExpressionText(context, nullptr, nullptr);
}

// Works in two stages: the operand gives a text, then that text is evaluated as an expression. An
// array or an empty text stops after the first stage with an empty value and counts as success, so
// neither raises 566.
int CXValueFunction::eval(CXEvalContext &context) {
    if (!evalOperand(operand, context, 565)) return 0;
    if (context.kind == VK_ARRAY) {
        context.clear();
        return 1;
    }
    context.ensureText();
    if (context.text.length == 0) {
        context.clear();
        return 1;
    }
    // The evaluation overwrites the value; the text is kept for the report.
    const std::string text(context.text.view());
    int evaluated;
    if (object) {
        CXObject *target = nullptr;
        uint32_t cardId = 0;
        // The object is resolved in a scratch context, which keeps the caller's context free for
        // the value of the expression.
        CXEvalContext scratch(context, CXEvalContext::EmptyValue{});
        if (!object->getObject(scratch, target, cardId, false) || !target) {
            execError(567);
            return 0;
        }
        evaluated = target->evaluateExpression(CXTextSpan(text), context);
    } else {
        evaluated = evalInScope(context);
    }
    if (evaluated) return 1;
    execError(566, CXTextSpan(text));
    return 0;
}

// --- Objects

namespace {

// The context's value becomes what names the object: the text property of
// the types given (a field or, with buttons, also a button), otherwise the
// name property.  Empty without an object.
void describeObject(CXObject *object, bool buttonsToo, bool textOfControls,
                    CXEvalContext &context) {
    context.clear();
    if (!object) return;
    const ChunkType type = object->getType();
    const bool isTextControl = type == CT_FIELD || (buttonsToo && type == CT_BUTTON);
    const PropertyCode code = textOfControls && isTextControl ? P_TEXT : P_NAME;
    // A property that can't be read leaves an empty value instead of an error, which is why me and
    // target can return 1 whatever happens here.
    if (!object->getProperty(0, code, context, CXTextSpan(), false)) context.clear();
}

}  // namespace

// me ::= "me"    ("the me" is error 225)
int CXMe::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    if (!theForm) return 1;
    return parseFailed(225, point);
}

int CXMe::eval(CXEvalContext &context) {
    // The object comes from the context at evaluation, not from parse time, so the same node can
    // answer for different objects.
    describeObject(context.object, true, true, context);
    return 1;
}

// target ::= "the" "target" | "target" [ "(" ")" ]
int CXTarget::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    if (theForm) return 1;
    TokenClass tokenClass;
    int result = point.nextToken(tokenClass);
    if (result == PS_ERROR) return 0;
    if (result != PS_NORMAL || tokenClass != TC_LPAREN) {
        // The token read ahead belongs to whatever follows the word, so it is put back. At the end
        // of the input no token was read and there is nothing to return.
        if (result == PS_NORMAL) point.backup();
        alone = true;
        return 1;
    }
    result = point.nextToken(tokenClass);
    if (result == PS_NORMAL && tokenClass == TC_RPAREN) return 1;
    if (result != PS_ERROR) parseFailed(113, point);
    return 0;
}

int CXTarget::eval(CXEvalContext &context) {
    // Buttons are left out here, so a button target gives its name even when the word stands
    // alone, whereas me gives a button's text.
    describeObject(messageTarget, false, alone, context);
    return 1;
}

int CXInsertScripts::eval(CXEvalContext &context) {
    context.clear();
    CXObjectList *const head = front ? frontScripts : backScripts;
    if (!head) return 1;
    CXEvalContext longId(context, CXEvalContext::EmptyValue{});
    bool first = true;
    for (const CXObjectList *entry : ringOf(head)) {
        // An entry marked removed can still be linked in the ring, so the mark has to be checked
        // here.
        if (entry->removed || !entry->object) continue;
        longId.clear();
        if (entry->object->getProperty(0, P_LONG_ID, longId, CXTextSpan(), false)) {
            longId.ensureText();
            context.concat(longId.text, CD_LF, first);
            // Cleared only once an id has been written. Skipped entries and failed reads before it
            // therefore leave no separator at the start of the list.
            first = false;
        }
    }
    return 1;
}

// --- Variables and the vocabulary

int CXGlobals::eval(CXEvalContext &context) {
    context.clear();
    bool first = true;
    for (const CXVarCell *cell = globalVariables; cell; cell = cell->next) {
        context.concat(cell->getName(), CD_COMMA, first);
        first = false;
    }
    return 1;
}

int CXKeys::eval(CXEvalContext &context) {
    // The operand is asked for its variable, not evaluated: the keys belong to the cell. An
    // expression that is no variable gives null here and so the error.
    CXVarCell *variable = operand ? operand->getVar() : nullptr;
    if (!variable) {
        execError(argumentCode);
        return 0;
    }
    variable->getKeys(context);
    return 1;
}

int CXCommandNames::eval(CXEvalContext &context) {
    CXScriptPoint::listCommandNames(context);
    return 1;
}

int CXFunctionNames::eval(CXEvalContext &context) {
    CXScriptPoint::listFactorNames(context, KW_FUNCTION);
    return 1;
}

int CXPropertyNames::eval(CXEvalContext &context) {
    CXScriptPoint::listFactorNames(context, KW_PROPERTY);
    return 1;
}

int CXPendingMessages::eval(CXEvalContext &context) {
    context.clear();
    if (!screen) return 1;
    std::string lines;
    screen->listPendingMessages(lines);
    // The local string ends with this call, so its characters are handed over through copyText
    // with an explicit length.
    context.copyText(lines.data(), uint32_t(lines.size()));
    return 1;
}

// --- Colours and fonts

namespace {

// The lines of a colour or font list as the value; empty when none.
void putList(CXEvalContext &context, const std::string &list) {
    // The explicit clear matters for fontSizes and fontStyles, where the context still holds an
    // argument and an empty list must not return it.
    if (list.empty())
        context.clear();
    else
        context.copyText(list.data(), uint32_t(list.size()));
}

}  // namespace

int CXColorNames::eval(CXEvalContext &context) {
    CXUIDC::listColorNames(context);
    return 1;
}

int CXFontNames::eval(CXEvalContext &context) {
    std::string list;
    CXFontList::listFontNames(list);
    putList(context, list);
    return 1;
}

int CXFontSizes::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    const std::string family(context.text.view());
    std::string list;
    CXFontList::listFontSizes(CXTextSpan(family), list);
    putList(context, list);
    return 1;
}

CXFontStyles::~CXFontStyles() {
    delete family;
    delete size;
}

// fontStyles ::= "(" expr "," expr ")"
int CXFontStyles::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    // One code, 123, covers each way the two arguments can fail to parse, and whatever was stored
    // by then is freed by the destructor.
    if (parseTwoArguments(point, theForm, family, size)) return 1;
    return parseFailed(123, point);
}

int CXFontStyles::eval(CXEvalContext &context) {
    if (!evalOperand(family, context, 194)) return 0;
    // An array as family counts as an empty name, not as an error.
    if (context.kind == VK_ARRAY)
        context.clear();
    else
        context.ensureText();
    // The name must be copied out now, because the size is evaluated into the same context next.
    const std::string familyName(context.text.view());
    int16_t points;
    if (!evalOperand(size, context, 195) || !context.getInt2(points, line, column, 195)) return 0;
    std::string list;
    // A negative size becomes 0. A plain conversion would wrap, turning -1 into 65535.
    CXFontList::listFontStyles(CXTextSpan(familyName), points < 0 ? 0 : uint16_t(points), list);
    putList(context, list);
    return 1;
}
