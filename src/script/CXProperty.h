// Property references: "the numberFormat", "the name of button 3", "the long
// date", "the number of cards", "the myProp[k] of me".  A CXProperty reads a
// property as an expression and writes it for the set command; properties
// without an object are the engine's global properties.
#pragma once

#include "CXExpression.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>

class CXChunk;
class CXEvalContext;
class CXObject;
class CXScriptPoint;
class CXVarref;

class CXProperty : public CXExpression {
public:
    CXProperty() = default;
    // Deletes the target chunk, the variable reference and the custom key.
    ~CXProperty() override;

    // prop ::= [ "effective" ] word [ "[" expr "]" ] [ ("of" | "on") target ]
    //        | ("long" | "short" | "abbreviated" | "english") ( "name" | "id" | dateword )
    //        | "number" "of" [ "card" | "bg" ] plural [ ("of" | "in") target ]
    // theForm is true after "the" (and always for the set command).  Parse
    // errors 113, 129-131, 271-279; a word that is no property without "of"
    // fails without an error so that the expression parser can fall back.
    int parse(CXScriptPoint &point, bool theForm) override;
    // The property's value.  May run scripts (through the target).
    int eval(CXEvalContext &context) override;
    // Assigns the context's value to the property.  Execution errors 389,
    // 415, 416 and the value errors of the global properties.  Setting the
    // context properties (numberFormat, itemDelimiter ...) changes the
    // context itself, so the change lasts as long as the handler's context.
    virtual int set(CXEvalContext &context);

    int32_t countType = 0;   // "the number of": the plural word's ChunkType
    int32_t countScope = 0;  // 41 or 42 for "bg buttons" / "card buttons"
    int32_t code = 0;        // PropertyCode (or the form 1 to 4 with a form function)
    CXChunk *target = nullptr;       // owned; null for a global property
    int32_t formFunction = 0;        // "the long date" and the like: the function code
    CXObject *scriptObject = nullptr; // the object whose script holds the reference
    CXVarref *variable = nullptr;    // owned; the word used as a variable, or code 263
    bool effective = false;
    CXTextSpan customName;           // code 262 (a view of the script) or 263
    CXExpression *customKey = nullptr; // owned; the [key] of a custom property or set

private:
    int parseModifier(CXScriptPoint &point);
    int parseCustom(CXScriptPoint &point, bool theForm);
    int parseObjectPart(CXScriptPoint &point, bool theForm, bool ofRead, CXTextSpan word);
    int parseCount(CXScriptPoint &point);
    int parseTarget(CXScriptPoint &point, bool theForm);
    int parseBracketKey(CXScriptPoint &point);
    int parseAsVariable(CXScriptPoint &point, CXTextSpan name);
    int evalForm(CXEvalContext &context);
    int customKeyText(CXEvalContext &context, std::string &key);
};

// The node the expression parser makes for a property word (type 22), and
// for an unknown word after "the": a fresh CXProperty to be parsed from the
// word on (the parser steps back over the word first, raises
// errorSuppressCount around the parse and deletes the node when it fails).
CXExpression *newPropertyNode();

// --- Global properties

// Whether setting the code without an object means anything (reading
// codes of no global meaning is never reached: such references need "of").
bool propertyHasGlobalMeaning(uint16_t code);
// Whether a reference to the code never takes an object ("the lockScreen");
// dual codes take one only when "of" follows.
bool propertyIsGlobalOnly(uint16_t code);
bool propertyIsDual(uint16_t code);

// The global property's value into the context (text, number or both).  1,
// or 0 after an execution error at (line, column).
int getGlobalProperty(uint16_t code, CXEvalContext &context, bool effective, uint16_t line,
                      uint16_t column);
// Sets the global property from the context's value.  1, or 0 after the
// property's value error (or 415 with the value for codes without a global
// meaning) at (line, column).
int setGlobalProperty(uint16_t code, CXEvalContext &context, uint16_t line, uint16_t column);
