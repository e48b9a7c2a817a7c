// binaryEncode and binaryDecode: packing script values into binary text by a
// template of type letters, and unpacking binary text into variables.
#pragma once

#include "CXFunction.h"
#include "CXTypes.h"

#include <cstdint>

class CXArgNode;
class CXEvalContext;
class CXVarCell;

// The longest text the binary functions (and compress and decompress) build;
// a longer result is the function's error, found before anything is
// allocated for it.
constexpr uint64_t CX_BINARY_TEXT_LIMIT = UINT32_MAX - 1024;

// Appends n zero bytes to the context's text, growing its buffer by doubling
// so that many small appends cost in proportion to the result.  Where the
// bytes start, or null when the text would pass CX_BINARY_TEXT_LIMIT (nothing
// is allocated then) or memory runs out (the allocator has reported it).
char *appendZeroBytes(CXEvalContext &context, uint64_t n);

// Template counts stop growing here instead of wrapping; any count this large
// already asks for more than a text can hold or data can supply.
constexpr uint64_t CX_BINARY_COUNT_LIMIT = uint64_t(1) << 40;

// One template item: a type letter followed by a decimal count, "*", or
// nothing (a count of 1).
struct CXBinaryItem {
    char letter = 0;
    bool star = false;
    uint64_t count = 1;  // meaningless with star
};

// item ::= letter [ digits | "*" ]
// Reads the item at position and moves past it; false at the end of the
// template.  Any byte is a letter, a blank included.
bool nextBinaryItem(CXTextSpan templateText, uint32_t &position, CXBinaryItem &item);

// The shared parse and argument chain of both functions.
class CXBinaryFunction : public CXFunction {
public:
    ~CXBinaryFunction() override;
    // binary ::= "(" arg { "," arg } ")"     at least one argument
    int parse(CXScriptPoint &point, bool theForm) override;

protected:
    explicit CXBinaryFunction(uint16_t parseCode) : parseCode(parseCode) {}

    CXArgNode *arguments = nullptr;
    const uint16_t parseCode;
};

// binaryEncode(template, value, ...): the bytes the template makes of the
// values.  Execution errors 47 (template), 46 (a value missing or failing),
// 45 (a letter not known, or a result too long; with the value's text for a
// bad bit, hexadecimal digit or number).  May run scripts.
class CXBinaryEncode : public CXBinaryFunction {
public:
    CXBinaryEncode() : CXBinaryFunction(24) {}
    int eval(CXEvalContext &context) override;

private:
    // The item's count of numbers into out: value holds the first, each
    // further one is the next argument, evaluated here.
    bool encodeNumbers(CXEvalContext &out, const CXBinaryItem &item, CXEvalContext &value,
                       CXArgNode *&next) const;
};

// binaryDecode(template, data, variable, ...): stores what the template reads
// from the data into the variables and gives the number of values read.
// Execution errors 44 (template), 43 (data, or a repeat or trailing argument
// that is no variable, or a decoded text too long), 41 (a letter without a
// variable), 42 (a letter not known).  Assigns variables (with the side
// effects of assignment); may run scripts.
class CXBinaryDecode : public CXBinaryFunction {
public:
    CXBinaryDecode() : CXBinaryFunction(23) {}
    int eval(CXEvalContext &context) override;

private:
    // Where the decoding stands: the data (an owned copy), the position in
    // it, the values read so far and the next argument to use.
    struct DecodeState {
        CXTextSpan data;
        uint32_t position;
        uint32_t valueCount;
        CXArgNode *next;
    };
    // One item at the state's position (before the end of the data).
    bool decodeItem(const CXBinaryItem &item, DecodeState &state, CXEvalContext &value) const;
    // The numbers of one item, the first into cell, each further one into
    // the next argument's variable.
    bool decodeNumbers(const CXBinaryItem &item, DecodeState &state, CXEvalContext &value,
                       CXVarCell *cell) const;
};
