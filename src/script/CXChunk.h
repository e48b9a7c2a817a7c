// Chunk expressions: a reference to an object, to a piece of text, or both
// (char 2 to 4 of word 3 of line 1 of field 5; item 2 of myVar; url x).  The
// parser makes one for every factor that starts with a chunk word, commands
// make them for their targets, and they compute text ranges inside values,
// variables and (later) fields.
#pragma once

#include "CXPropertyCodes.h"
#include "CXErrorLog.h"
#include "CXExpression.h"
#include "CXTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class CXCard;
class CXEvalContext;
class CXField;
class CXGroup;
class CXObject;
class CXStack;
class CXScriptPoint;
class CXVarref;

// Ordinal modes share the ChunkType numbers 8 to 24 (recent ... any).
enum ChunkMode : int32_t {
    CM_NONE = 0,
    CM_ID = 26,         // by id
    CM_EXPRESSION = 27, // by number or name
    CM_RANGE = 28,      // start "to" end
};

// Where a chunk's text or object comes from.
enum ChunkSourceKind : int32_t {
    CS_PARSED = 0,         // object or text source as parsed
    CS_DESTINATION = 1,    // built by a command as the place to put into
    CS_VARIABLE = 2,       // destination variable
    CS_EXPRESSION = 3,     // an identifier parsed as a one-factor source
    CS_ME = 4,
    CS_MENU_OBJECT = 5,
    CS_TARGET = 6,
    CS_TEMPLATE_BUTTON = 7, // 7 to 18: the template objects
    CS_TEMPLATE_STACK = 18,
    CS_SELECTED_OBJECT = 19,
    CS_ERROR_OBJECT = 20,
    CS_TOP_STACK = 21,
    CS_CLICK_STACK = 22,
    CS_MOUSE_STACK = 23,
    CS_FIELD_FUNCTION = 24,
};

// One clause such as "item 3", "card id 7" or "char 2 to 5".
struct CXChunkClause {
    CXChunkClause() = default;
    CXChunkClause(const CXChunkClause &) = delete;
    CXChunkClause &operator=(const CXChunkClause &) = delete;
    ~CXChunkClause();          // deletes start and end, not next
    int32_t mode = CM_NONE;    // ordinal 8-24, CM_ID, CM_EXPRESSION or CM_RANGE
    int32_t type = CT_UNDEFINED;
    int32_t scope = 0;         // 41 bg / 42 card when written "bg field", "card button"
    CXExpression *start = nullptr; // owned
    CXExpression *end = nullptr;   // owned
    CXChunkClause *next = nullptr; // next of a chain (stacks, groups); not owned
};

class CXChunk : public CXExpression {
public:
    // destination: built by a command as the place to put into or delete from.
    explicit CXChunk(bool destination);
    ~CXChunk() override;

    // chunk ::= { clause ("of" | "in") } container
    // clause ::= [ordinal] type [ "id" ] start [ "to" end ]
    // A text chunk ends after the one factor it reads its text from, so
    // "word 1 of s into t" leaves "into t" to the command.
    int parse(CXScriptPoint &point, bool theForm) override;
    // The chunk's value: the source's text narrowed to the text clauses
    // (without copying).  May run scripts (source and clause expressions).
    int eval(CXEvalContext &context) override;
    // The variable behind a chunk that is a plain variable with no clauses.
    CXVarCell *getVar() override;
    // Logs an execution error at the chunk's place (its own "line" is the
    // line clause); answers ES_ERROR.
    ExecStatus execError(uint16_t code, CXTextSpan text = CXTextSpan()) const {
        return execFailed(code, CXExpression::line, column, text);
    }

    // Puts the context's text into (7), before (4) or after (1) the chunk;
    // missing lines and items of the destination are added.  Sets a
    // variable (with its message-box and debugger side effects) and may run
    // scripts.  The context's text may be left dangling when it was
    // borrowed from the variable written.
    int set(CXEvalContext &context, int preposition);
    // Deletes the chunk's text (the delete command), with the delimiter or
    // white space the deletion must take along.  May run scripts.
    int remove(CXEvalContext &context);
    // Cuts or copies the object the chunk names onto the clipboard (the
    // caller clears it first).  Text ranges of fields are refused (error
    // 61) until fields exist; a stack cannot be cut (73).  Copying from a
    // locked stack is error 122; cutting from one sets the result and
    // succeeds.  May run scripts (closeCard, deleteCard).
    int cut(CXEvalContext &context);
    int copy(CXEvalContext &context);
    // The number of units of a type inside the chunk (the number of lines
    // of x) as the context's number.  May run scripts.
    int count(int chunkType, int scope, CXEvalContext &context);

    // The zero-based start index and count of one clause over text whose
    // unit count is n.  Evaluates the clause's expressions (may run scripts).
    int getClauseExtent(const CXChunkClause &clause, CXEvalContext &context, int32_t n,
                        int32_t &start, int32_t &count);
    // Applies the text clauses to the context's text: a byte range [start,
    // end).  With pad, missing lines and items are added to the context's
    // text; with forDelete, the range takes the delimiter or white space a
    // deletion removes.  The clause expressions are evaluated first (they
    // may run scripts), and a text the context borrows is copied into it
    // before it is scanned.
    int getTextRange(CXEvalContext &context, uint32_t &start, uint32_t &end, bool pad,
                     bool forDelete);

    // Resolves the object part; 1 with the object, 0 when none (after an
    // execution error, or silently when the chunk names no object).  May
    // run scripts (a variable or expression holding a chunk's text).
    // An object read from a variable's text is parsed anew for each
    // evaluation: the chunk made from the text, with the text clauses it
    // had, goes to textChunk when given (and is dropped otherwise); this
    // chunk stays as parsed.
    int getObject(CXEvalContext &context, CXObject *&object, uint32_t &cardId, bool reread,
                  std::unique_ptr<CXChunk> *textChunk = nullptr);
    // A property of the object the chunk names, on the card it is seen on.
    // Text ranges of fields answer none yet.  1, or 0 after an execution
    // error (73 no object, 61 a text range, 86 the object refuses).  May
    // run scripts (getProp and setProp handlers, clause expressions).
    int getProperty(PropertyCode code, CXEvalContext &context, CXTextSpan customName,
                    bool effective);
    int setProperty(PropertyCode code, CXEvalContext &context, CXTextSpan setName, CXTextSpan key);
    // Moves the other chunk's text clauses into this one, replacing this
    // chunk's clauses of the same kinds (and the text they were parsed from).
    void takeTextClauses(CXChunk &other);

    bool hasTextClause() const { return line || token || item || word || character; }
    // Whether one evaluation names a text range: by this chunk's own text
    // clauses or by those of the text getObject reread.
    bool namesText(const std::unique_ptr<CXChunk> &textChunk) const {
        return hasTextClause() || (textChunk && textChunk->hasTextClause());
    }
    bool hasObjectClause() const {
        return url || stacks || background || card || groups || object;
    }

    // The number of units of a text chunk type (56 to 60) in text, as the
    // number function counts them: an empty text has none.
    static uint32_t countUnits(int chunkType, CXTextSpan text, char itemDelimiter);

    CXChunkClause *url = nullptr;
    CXChunkClause *stacks = nullptr; // chain, outermost first
    CXChunkClause *background = nullptr;
    CXChunkClause *card = nullptr;
    CXChunkClause *groups = nullptr; // chain, outermost first
    CXChunkClause *object = nullptr;
    CXChunkClause *line = nullptr;
    CXChunkClause *token = nullptr;
    CXChunkClause *item = nullptr;
    CXChunkClause *word = nullptr;
    CXChunkClause *character = nullptr;
    CXExpression *source = nullptr; // owned
    CXVarref *variable = nullptr;   // owned
    CXObject *scriptObject = nullptr;
    int32_t sourceKind = CS_PARSED;
    int32_t function = 0;
    bool marked = false;
    CXChunk *next = nullptr; // next target of a command's target list; not owned

private:
    // The object a property is read from or set on; 0 after error 73 or 61.
    int getPropertyTarget(CXEvalContext &context, CXObject *&found, uint32_t &cardId);
    // set for a text chunk of the variable or a preposition other than into.
    int setInText(CXEvalContext &context, int preposition);
    int setInURL(CXEvalContext &context, int preposition);
    // Puts the value into, after or before the field's text or a chunk of it.
    int setInField(CXEvalContext &context, int preposition, CXField *field, uint32_t cardId);
    // put into, before or after the text of a button, image or clip (its
    // text property on the card): read, changed and set back whole.
    int setInObject(CXEvalContext &context, int preposition, CXObject *object, uint32_t cardId);
    // Reads (set false) or sets a text property of a chunk of a field's
    // text; 0 after an error (61 when the object is no field).
    int fieldTextProperty(PropertyCode code, CXEvalContext &context, bool effective, bool set);
    // Deletes a chunk of the field's text.
    int removeInField(CXEvalContext &context, CXField *field, uint32_t cardId);
    // Parse steps; each returns the parse status (1, or 0 after an error).
    int parseSource(CXScriptPoint &point, bool stepOverThe, int32_t kind);
    int parseClause(CXScriptPoint &point, int32_t type, int32_t &ordinal,
                    int32_t &previousType, CXChunkClause *&last, bool &open);
    int parseFunctionWord(CXScriptPoint &point, uint16_t code, bool the, bool open);
    // Stores a parsed clause in its slot; false when the slot is taken.
    bool storeClause(CXChunkClause *clause);
    // Resolves a chunk read from the text of the variable or source.
    int rereadObject(CXEvalContext &context, CXObject *&object, uint32_t &cardId, std::unique_ptr<CXChunk> *textChunk);

    // Where object resolution stands while it walks the clauses from the
    // stack inward.
    struct ObjectWalk {
        CXStack *stack = nullptr;
        CXGroup *background = nullptr;
        CXCard *card = nullptr;
        CXGroup *group = nullptr;   // innermost group so far
        bool cardByDefault = false; // no card clause: the current card
    };
    // The steps of getObject; each returns 1, or 0 after an execution error.
    int getStartObject(CXEvalContext &context, CXObject *&start, uint32_t &cardId, bool reread,
                       std::unique_ptr<CXChunk> *textChunk);
    static bool startWalk(CXObject *start, ObjectWalk &walk);
    int resolveStacks(CXEvalContext &context, ObjectWalk &walk);
    int resolveClip(CXEvalContext &context, ObjectWalk &walk, CXObject *&result);
    int resolveBackground(CXEvalContext &context, ObjectWalk &walk);
    int resolveCard(CXEvalContext &context, ObjectWalk &walk);
    int resolveGroups(CXEvalContext &context, ObjectWalk &walk);
    int resolveControl(CXEvalContext &context, ObjectWalk &walk, CXObject *&result);

    // A chunk parsed from a variable's text (rereadObject) points into its
    // own copy of that text; each text clause taken from it keeps the copy
    // alive, in the order character, token, word, item, line.
    std::shared_ptr<const std::string> parsedText;
    std::shared_ptr<const std::string> clauseTexts[5];
};
