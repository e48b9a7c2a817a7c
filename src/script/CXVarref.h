// The leaf nodes of expressions: references to variables (with an optional
// array key), constants with a number, and literal texts.
#pragma once

#include "CXExpression.h"
#include "CXScriptHandler.h"
#include "CXTypes.h"
#include "CXVarCell.h"

#include <cstdint>

class CXEvalContext;
class CXScriptHandler;
class CXScriptPoint;

class CXVarref : public CXExpression {
public:
    // A local (isParameter false) or parameter of a handler, found by slot
    // in the handler's running call each time it is used.
    CXVarref(CXScriptHandler *handler, uint16_t slot, bool isParameter);
    // Any other variable, held directly.
    explicit CXVarref(CXVarCell *cell);
    ~CXVarref() override;

    // key ::= ( "[" | "{" ) expr ( "]" | "}" )     optional, after the name
    // Parse errors: 416 a bad key expression, 417 no closing bracket.
    // Without an opening bracket the token is stepped back over.
    int parseKey(CXScriptPoint &point);

    int eval(CXEvalContext &context) override;
    // The cell, or null when the reference has a key.
    CXVarCell *getVar() override;

    // Assigns the context's value (appending when asked), to the element
    // named by the key when there is one; always notifies the debugger.
    // Side effects of CXVarCell::set.  0 after execution error 568.
    int set(CXEvalContext &context, bool append) {
        CXVarCell *c = resolve();
        if (c && !keyExpression) return c->set(context, CXTextSpan(), false, true, append);
        return setElement(context, append);
    }
    void clear();
    // Removes the element named by the key, or the whole value.
    int deleteVariable(CXEvalContext &context);
    // The cell's value becomes a copy of the text (kind 1), without any side
    // effect of set; the variable keeps it after the loop has ended.
    bool assignText(CXTextSpan span);

    bool hasKey() const { return keyExpression != nullptr; }
    // Both are unkeyed references to the same variable: within one running
    // call they resolve to the same cell.
    bool sameVariable(const CXVarref &other) const {
        return !keyExpression && !other.keyExpression && cell == other.cell && handler == other.handler &&
               isParameter == other.isParameter && slot == other.slot;
    }
    // The cell of an unkeyed reference (null with a key or without a cell).
    CXVarCell *plainCell() const { return keyExpression ? nullptr : resolve(); }
    // Takes over a parsed key expression (replacing one it had).
    void setKeyExpression(CXExpression *key);
    // The cell now meant (for a local or parameter, the running call's).
    CXVarCell *resolve() const {
        // A reference names either a handler's slot or a cell.
        if (handler) return isParameter ? handler->getParameterCell(slot) : handler->getLocalCell(slot);
        return cell;
    }

private:
    // eval for a keyed reference (and the report of a missing cell).
    int evalElement(CXEvalContext &context);
    // set for a keyed reference (and the report of a missing cell).
    int setElement(CXEvalContext &context, bool append);
    // Evaluates the key into context (number made text); logs 568.
    int evalKey(CXEvalContext &context);

    CXVarCell *cell = nullptr;
    CXScriptHandler *handler = nullptr;
    CXExpression *keyExpression = nullptr;
    bool isParameter = false;
    uint16_t slot = 0;
};

// A constant: text (borrowed) and, unless it is CX_NO_NUMBER, its number.
class CXConstant : public CXExpression {
public:
    CXConstant(CXTextSpan text, double number) : text(text), number(number) { shape = NS_CONSTANT; }
    // Puts the text and the number (kind 3), or the text alone (kind 1).
    int eval(CXEvalContext &context) override;

    CXTextSpan text;
    double number;
};

// A literal text, borrowed from the script text or a static string.
class CXLiteral : public CXExpression {
public:
    explicit CXLiteral(CXTextSpan text) : text(text) {}
    // Puts the text (kind 1).
    int eval(CXEvalContext &context) override;

    CXTextSpan text;
};

// The number a constant or an unkeyed variable reference gives when it is
// evaluated and read as a number, taken straight from the node: a
// constant's number, or a variable's when it holds one (kinds 2 and 3).
// Such nodes evaluate without side effects, so the caller may skip the
// evaluation.  False for every other node or value (text to convert, an
// array, nothing, a missing cell): the caller then evaluates in full.
inline bool peekNumber(const CXExpression *node, double &value) {
    double n;
    if (node->shape == NS_CONSTANT) {
        n = static_cast<const CXConstant *>(node)->number;
    } else if (node->shape == NS_VARIABLE) {
        const CXVarCell *c = static_cast<const CXVarref *>(node)->plainCell();
        if (!c || (c->getKind() != VK_NUMBER && c->getKind() != VK_BOTH)) return false;
        n = c->getNumber();
    } else {
        return false;
    }
    if (n == CX_NO_NUMBER) return false;
    value = n;
    return true;
}
