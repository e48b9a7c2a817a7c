// One compiled handler of a script: its header (kind, name, parameters), its
// declarations (locals with initial values, globals, constants) and its
// statement chain, plus the variable frames of the calls now running, so that
// recursion gives every call its own parameters and locals.
#pragma once

#include "CXEvalContext.h"
#include "CXTypes.h"

#include <cstdint>
#include <vector>

class CXArgNode;
class CXExpression;
class CXObject;
class CXScriptCode;
class CXScriptPoint;
class CXStatement;
class CXVarCell;
class CXVarref;

// Handler kinds: the codes of the handler-start table and the message kinds
// of handleMessage.
enum HandlerKind : uint16_t {
    HK_MESSAGE = 1,  // on
    HK_FUNCTION = 2, // function
    HK_GETPROP = 3,
    HK_SETPROP = 4,
};

// Slots of parameters, locals, globals and constants are 16-bit; no list
// grows beyond this many entries (adding one more fails with the caller's
// error instead of wrapping).
constexpr uint32_t CX_MAX_SLOTS = UINT16_MAX;

// A declared constant: both spans borrow the text that declared it.
struct CXNamedValue {
    CXTextSpan name;
    CXTextSpan value;
};

// Case-insensitive equality of two names (the script lowercase map).
bool namesEqual(CXTextSpan a, CXTextSpan b);

class CXScriptHandler {
public:
    CXScriptHandler();
    // Deletes the statements and every name copy the handler made.
    ~CXScriptHandler();
    CXScriptHandler(const CXScriptHandler &) = delete;
    CXScriptHandler &operator=(const CXScriptHandler &) = delete;

    // handler ::= name [ "[" key "]" ] { ["," ] param } LF { statement LF } "end" name
    // The point stands after on, function, getprop or setprop.  Parse errors
    // 151-161; the point's handler is this handler while statements parse.
    int parse(CXScriptPoint &point, bool propertyHandler);

    // Runs one call with the argument chain: binds the parameters, gives the
    // call fresh locals and runs the statements.  Runs scripts and may send
    // messages, so objects may go away meanwhile.  ES_NORMAL, ES_ERROR (after
    // 219 or 220), or a pass status.
    ExecStatus exec(CXEvalContext &context, CXArgNode *arguments);
    // exec, inline (CXScriptHandler_run.h), for the paths that run one
    // handler per function call.
    inline ExecStatus run(CXEvalContext &context, CXArgNode *arguments);
    // exec in a context of the call's frame for the object running its
    // script code: contexts are kept per depth and reset for each call, so
    // a call makes none (and a text built in one reuses its buffer).
    // Inline (CXScriptHandler_run.h).  Runs scripts.
    inline ExecStatus call(CXObject *object, CXScriptCode *code, CXArgNode *arguments);

    // --- The running call

    // Arguments passed to the call now running.
    uint16_t getParamCount() const;
    // n = 0: the handler name; 1 to the slot count: that slot's value.
    // Larger n is execution error 221; a failing read 220.  1 or 0.
    int getParam(uint32_t n, CXEvalContext &context);
    // The cell of a local or parameter slot in the call now running; null
    // when the slot is out of range or no call runs.
    CXVarCell *getLocalCell(uint16_t slot) const {
        return slot < current->localCount ? current->locals[slot] : nullptr;
    }
    CXVarCell *getParameterCell(uint16_t slot) const {
        return slot < current->paramCount ? current->params[slot] : nullptr;
    }
    bool isRunning() const { return depth > 0; }
    uint32_t getDepth() const { return depth; }

    // --- Names

    // The variable visible here under name (locals, parameters, handler
    // globals, "$" globals, then the script level): 1 with a new reference,
    // or 4.
    int findVariable(CXTextSpan name, CXVarref *&reference);
    // Declares a local (a "$" name: a global) with the initial text; 1 with
    // a new reference, or 0 when the handler already has the most locals.
    int newVariable(CXTextSpan name, CXTextSpan initial, CXVarref *&reference);
    // Lists the global of that name among the handler's globals (found or
    // created in the global chain); 0 when the list is full.
    int addGlobal(CXTextSpan name);
    // A handler constant, else a script constant, as a new CXLiteral of its
    // value: 1, or 4.
    int findConstant(CXTextSpan name, CXExpression *&expression) const;
    // Whether a handler constant has that name.
    bool hasOwnConstant(CXTextSpan name) const;
    // 1, or 0 when the handler already has the most constants.
    int addConstant(CXTextSpan name, CXTextSpan value);

    // The context's text becomes LF-joined lines: parameter names separated
    // by commas, local names, script-local names and, when asked, global
    // names.
    void listVariableNames(CXEvalContext &context, bool withGlobals) const;
    // Parses the context's text as an expression in this handler's scope and
    // evaluates it into the context (its text then in the own buffer).  May
    // run scripts.  1 or 0.
    int evalExpression(CXEvalContext &context);
    // The variable named by the context's text, evaluated into the context;
    // 1, or 0 when none is visible.
    int getVariableValue(CXEvalContext &context);
    // Assigns the context's value to the named variable; 1, or 0 when none is
    // visible.
    int setVariableValue(CXTextSpan name, CXEvalContext &context);

    // --- Header

    CXTextSpan getName() const { return name; }
    CXScriptCode *getScript() const { return script; }
    CXStatement *getStatements() const { return statements; }
    uint16_t getFirstLine() const { return firstLine; }
    uint16_t getEndLine() const { return endLine; }
    bool isPropertyHandler() const { return propertyHandler; }
    bool hasKeyParameter() const { return keyParameter; }
    uint16_t getParameterNameCount() const { return uint16_t(parameterNames.size()); }
    uint16_t getLocalCount() const { return uint16_t(locals.size()); }

    // Next handler of the same kind (the script's chain).
    CXScriptHandler *next = nullptr;

private:
    // One declared local: name and initial text, borrowed from the script
    // text, or from `owned` (one allocation holding both) for locals made
    // after compilation.
    struct LocalName {
        CXTextSpan name;
        CXTextSpan initial;
        char *owned;
    };
    // The cells of one running call.  Frames are kept per depth and reused,
    // so that calls do not allocate once a depth has been reached; the slot
    // vectors only grow, their counts say how much the call uses.
    struct Frame {
        std::vector<CXVarCell *> locals; // cell of each local slot
        std::vector<CXVarCell *> params; // cell of each parameter slot
        std::vector<CXVarCell *> localPool; // own cells of the lasting locals, by slot
        std::vector<CXVarCell *> paramPool; // own cells of by-value parameters, by slot
        uint32_t localCount = 0;
        uint32_t paramCount = 0;
        uint32_t slotCapacity = 0;   // slots both params and paramPool hold

        uint32_t pooledLocals = 0;   // local slots served by the pool in this call
        uint32_t localNamesAtStart = 0;
        uint32_t constantsAtStart = 0;
        uint16_t argumentCount = 0;
        CXEvalContext context;       // the context of call()
        ~Frame();
    };

    int parseName(CXScriptPoint &point);
    int parseParameters(CXScriptPoint &point);
    int parseStatements(CXScriptPoint &point);
    int parseEnd(CXScriptPoint &point);
    bool addParameterName(CXTextSpan parameter);
    // The statement the token starts, parsed; null after its errors.
    CXStatement *parseStatement(CXScriptPoint &point, uint16_t commandCode, bool command);

    // The frame of a depth the handler has not reached before.
    Frame &frameFor(uint32_t level);
    bool bindParameters(Frame &frame, CXEvalContext &context, CXArgNode *arguments);
    inline bool bindValues(Frame &frame, CXEvalContext &context, CXArgNode *arguments);
    // Clears the first bound value cells after a failed binding; false.
    bool unbindValues(Frame &frame, uint32_t bound);
    // Grows the frame's parameter slots and cells to at least slots.
    void growParameterSlots(Frame &frame, uint32_t slots);
    // Counts the locals of the call; fillLocals gives them their cells.
    inline void makeLocals(Frame &frame);
    void fillLocals(Frame &frame);
    inline void endCall(Frame &frame);
    // endCall's part for a call with locals.
    void releaseLocals(Frame &frame);
    // endCall's part for a call that declared locals or constants.
    void forgetDeclarations(Frame &frame);
    // Drops the local names beyond count.
    void forgetLocals(uint32_t count);
    inline ExecStatus runStatements(CXEvalContext &context);
    // exec in the frame the call takes.
    inline ExecStatus runIn(Frame &frame, CXEvalContext &context, CXArgNode *arguments);
    LocalName ownedLocal(CXTextSpan localName, CXTextSpan initial);
    bool isReferenceSlot(uint32_t slot) const;

    CXScriptCode *script = nullptr;
    CXStatement *statements = nullptr;
    std::vector<CXVarCell *> globals;     // cells live in the global chain
    std::vector<CXTextSpan> parameterNames; // "@" kept for reference parameters
    std::vector<LocalName> locals;
    std::vector<CXNamedValue> constants;
    std::vector<Frame *> frames;          // frames[d] serves the call at depth d + 1
    // The sizes of locals, constants and frames, kept for the calls.
    uint32_t localNameCount = 0;
    uint32_t constantCount = 0;
    uint32_t frameCount = 0;
    // The innermost running call; idle, with no cells, when none runs, so
    // that finding a cell needs no test for it.
    Frame idle;
    Frame *current = &idle;
    uint32_t depth = 0;
    // Locals whose names outlive any one call: every local known when the
    // handler is not running.
    uint32_t lastingLocals = 0;
    uint16_t firstLine = 0;
    uint16_t endLine = 0;
    CXTextSpan name;
    bool propertyHandler = false;
    bool keyParameter = false;
    bool referenceParameters = false; // a parameter name starts with "@"
    bool valueParameters = false;     // no reference parameter, no property key
    uint32_t declaredParameters = 0;
    bool compiled = false; // parse has finished: new names must be copied
};

// Parses the context's text as one expression, with the names of handler and
// script when they are given (null: globals only), and evaluates it into the
// context (its text then in the own buffer).  May run scripts.  1 or 0.
int evalExpressionText(CXEvalContext &context, CXScriptHandler *handler, CXScriptCode *script);
