// The MD5 message digest (RFC 1321) and the md5Digest function, which gives
// the 16 digest bytes of a text as they are (not as hexadecimal).
#pragma once

#include "CXFunction.h"

#include <cstddef>
#include <cstdint>

// The running digest state.  The bit count is 64 bits wide in two words, so
// texts of 512 MiB and more are counted right.
struct CXMD5Context {
    uint32_t countLow = 0;   // bits hashed, modulo 2^32
    uint32_t countHigh = 0;  // the bits above them
    uint32_t a = 0, b = 0, c = 0, d = 0;
    uint8_t buffer[64] = {};  // the bytes of a block not yet full
};

// Count 0 and the initial chaining words of RFC 1321.
void md5Init(CXMD5Context &state);
// Hashes length more bytes: full blocks straight from the input when no
// bytes are waiting, the rest kept in the buffer.
void md5Update(CXMD5Context &state, const uint8_t *bytes, size_t length);
// Pads, adds the bit count and writes A, B, C, D least significant byte
// first.  The state is used up.
void md5Final(CXMD5Context &state, uint8_t digest[16]);
// The four rounds over one 64-byte block, read as little-endian words.
void md5Transform(CXMD5Context &state, const uint8_t block[64]);

// md5Digest(text): the 16 digest bytes.  Execution error 282 when the
// argument does not evaluate.  May run scripts.
class CXMD5 : public CXOneArgFunction {
public:
    CXMD5() : CXOneArgFunction(224, 282) {}
    int eval(CXEvalContext &context) override;
};
