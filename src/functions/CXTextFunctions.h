// The text and encoding functions: length and character codes, case,
// number tests, offsets of a text inside another, conversion between number
// bases, character sets, UTF-16, URL and base64 coding, and scrambling.
// None changes anything outside the evaluation context.
#pragma once

#include "CXFunction.h"
#include "CXTypes.h"

#include <cstdint>

// length(text): the number of bytes of the text.
class CXLength : public CXOneArgFunction {
public:
    CXLength() : CXOneArgFunction(198, 259) {}
    int eval(CXEvalContext &context) override;
};

// charToNum(text): the code of the first byte, the empty text for none.
class CXCharToNum : public CXOneArgFunction {
public:
    CXCharToNum() : CXOneArgFunction(26, 55) {}
    int eval(CXEvalContext &context) override;
};

// numToChar(n): the byte whose code is the low 8 bits of n rounded.
class CXNumToChar : public CXOneArgFunction {
public:
    CXNumToChar() : CXOneArgFunction(238, 307) {}
    int eval(CXEvalContext &context) override;
};

class CXToLower : public CXOneArgFunction {
public:
    CXToLower() : CXOneArgFunction(395, 549) {}
    int eval(CXEvalContext &context) override;
};

class CXToUpper : public CXOneArgFunction {
public:
    CXToUpper() : CXOneArgFunction(397, 551) {}
    int eval(CXEvalContext &context) override;
};

// isNumber(value): "true" when the value is a number or converts to one
// (the empty text does).
class CXIsNumber : public CXOneArgFunction {
public:
    CXIsNumber() : CXOneArgFunction(192, 251) {}
    int eval(CXEvalContext &context) override;
};

// offset, lineOffset, itemOffset, wordOffset (pattern, text [, skip]): the
// number of the first character, line, item or word after the first skip
// ones in which the pattern occurs, or 0.
class CXChunkOffset : public CXFunction {
public:
    ~CXChunkOffset() override;
    // twoOrThree ::= "(" pattern "," text [ "," skip ] ")"     parse error 239
    int parse(CXScriptPoint &point, bool theForm) override;
    // Execution errors 331 (skip count), 332 (pattern), 333 (text).  May run
    // scripts.
    int eval(CXEvalContext &context) override;

protected:
    explicit CXChunkOffset(ChunkType chunkType) : chunkType(chunkType) {}

    CXExpression *pattern = nullptr;
    CXExpression *text = nullptr;
    CXExpression *skip = nullptr;
    const ChunkType chunkType;
};

class CXOffset : public CXChunkOffset {
public:
    CXOffset() : CXChunkOffset(CT_CHARACTER) {}
};

class CXLineOffset : public CXChunkOffset {
public:
    CXLineOffset() : CXChunkOffset(CT_LINE) {}
};

class CXItemOffset : public CXChunkOffset {
public:
    CXItemOffset() : CXChunkOffset(CT_ITEM) {}
};

class CXWordOffset : public CXChunkOffset {
public:
    CXWordOffset() : CXChunkOffset(CT_WORD) {}
};

// baseConvert(number, source base, target base): the digits of the number
// in the target base (2 to 36), upper-case letters for digits above 9.
class CXBaseConvert : public CXFunction {
public:
    ~CXBaseConvert() override;
    // three ::= "(" number "," from "," to ")"     parse error 22
    int parse(CXScriptPoint &point, bool theForm) override;
    // Execution errors 35 (target base), 37 (source base), 36 (number), 38
    // (a character base 10 does not allow, with the number text).
    int eval(CXEvalContext &context) override;

protected:
    CXExpression *number = nullptr;
    CXExpression *sourceBase = nullptr;
    CXExpression *targetBase = nullptr;
};

// ISO 8859-1 to Mac Roman and back, byte by byte.
class CXIsoToMac : public CXOneArgFunction {
public:
    CXIsoToMac() : CXOneArgFunction(193, 252) {}
    int eval(CXEvalContext &context) override;
};

class CXMacToIso : public CXOneArgFunction {
public:
    CXMacToIso() : CXOneArgFunction(211, 273) {}
    int eval(CXEvalContext &context) override;
};

// uniEncode: every byte followed by a zero byte (Latin-1 to UTF-16 with the
// low byte first); uniDecode: the first byte of every pair, an odd last byte
// dropped.  Both take the whole text, zero bytes included.
class CXUniEncode : public CXOneArgFunction {
public:
    CXUniEncode() : CXOneArgFunction(406, 559) {}
    int eval(CXEvalContext &context) override;
};

class CXUniDecode : public CXOneArgFunction {
public:
    CXUniDecode() : CXOneArgFunction(405, 558) {}
    int eval(CXEvalContext &context) override;
};

class CXUrlEncode : public CXOneArgFunction {
public:
    CXUrlEncode() : CXOneArgFunction(412, 563) {}
    int eval(CXEvalContext &context) override;
};

class CXUrlDecode : public CXOneArgFunction {
public:
    CXUrlDecode() : CXOneArgFunction(411, 562) {}
    int eval(CXEvalContext &context) override;
};

class CXBase64Encode : public CXOneArgFunction {
public:
    CXBase64Encode() : CXOneArgFunction(21, 34) {}
    int eval(CXEvalContext &context) override;
};

class CXBase64Decode : public CXOneArgFunction {
public:
    CXBase64Decode() : CXOneArgFunction(20, 33) {}
    int eval(CXEvalContext &context) override;
};

// cxencrypt(text): the text up to its first zero byte through the keyless
// string scrambler: printable text becomes other printable text.
class CXEncrypt : public CXOneArgFunction {
public:
    CXEncrypt() : CXOneArgFunction(85, 162) {}
    int eval(CXEvalContext &context) override;
};
