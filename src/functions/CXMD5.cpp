// MD5 as RFC 1321 gives it: block words are assembled from bytes, so input
// of any alignment is read the same way on any host.
#include "CXMD5.h"

#include "CXEvalContext.h"

#include <cstring>

namespace {

// Needs n from 1 to 31, since a shift by 32 is undefined for a 32-bit word. The SHIFT table stays
// within 4 to 23.
uint32_t rotateLeft(uint32_t x, uint32_t n) { return (x << n) | (x >> (32 - n)); }

// The 64 sine constants of RFC 1321, step by step.
const uint32_t SINE[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// The shifts of each round's four steps.
const uint32_t SHIFT[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

uint32_t littleEndianWord(const uint8_t *p) {
    // Each byte is widened before its shift; as a plain int, a last byte of 0x80 or more would
    // overflow at << 24. Bytes 01 02 03 04 give 0x04030201.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void storeLittleEndian(uint32_t word, uint8_t *p) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(word >> (8 * i));
}

}  // namespace

// Must run before the first update, as the struct's own defaults leave the chaining words at zero.
// The buffer needs no reset: a count of 0 means none of its bytes are in use.
void md5Init(CXMD5Context &state) {
    state.countLow = 0;
    state.countHigh = 0;
    state.a = 0x67452301;
    state.b = 0xefcdab89;
    state.c = 0x98badcfe;
    state.d = 0x10325476;
}

void md5Transform(CXMD5Context &state, const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = littleEndianWord(block + 4 * i);
    uint32_t a = state.a, b = state.b, c = state.c, d = state.d;
    for (uint32_t step = 0; step < 64; ++step) {
        const uint32_t round = step / 16;
        uint32_t f, word;
        switch (round) {
        case 0: f = (b & c) | (~b & d); word = step; break;
        // The whole step number serves, not the step within the round, because multiples of 16
        // vanish modulo 16. Step 17 reads word 86 % 16 = 6.
        case 1: f = (d & b) | (~d & c); word = (5 * step + 1) % 16; break;
        case 2: f = b ^ c ^ d; word = (3 * step + 5) % 16; break;
        default: f = c ^ (b | ~d); word = (7 * step) % 16; break;
        }
        // Computed before the registers move, since it needs the old a and f. The sums wrap modulo
        // 2^32, as MD5 requires.
        const uint32_t rotated = rotateLeft(a + f + x[word] + SINE[step], SHIFT[round][step % 4]);
        a = d;
        d = c;
        // c must take the old b before the next line changes it.
        c = b;
        b += rotated;
    }
    state.a += a;
    state.b += b;
    state.c += c;
    state.d += d;
}

void md5Update(CXMD5Context &state, const uint8_t *bytes, size_t length) {
    if (length == 0) return;
    // Bytes waiting in the buffer, taken from the bit count before this call adds to it. The low
    // word suffices, since only the count modulo 64 bytes matters.
    const size_t waiting = (state.countLow >> 3) & 63;
    // Add length * 8 to the 64-bit count without losing the bits a 32-bit
    // product would drop.
    const uint64_t count =
        (uint64_t(state.countHigh) << 32 | state.countLow) + uint64_t(length) * 8;
    state.countLow = uint32_t(count);
    state.countHigh = uint32_t(count >> 32);

    size_t used = 0;
    // With 60 bytes waiting and 10 new ones, 4 complete the block, which is hashed, and the other
    // 6 start the buffer afresh below.
    if (waiting) {
        const size_t room = 64 - waiting;
        if (length < room) {
            std::memcpy(state.buffer + waiting, bytes, length);
            return;
        }
        std::memcpy(state.buffer + waiting, bytes, room);
        md5Transform(state, state.buffer);
        used = room;
    }
    for (; length - used >= 64; used += 64) md5Transform(state, bytes + used);
    if (used < length) std::memcpy(state.buffer, bytes + used, length - used);
}

void md5Final(CXMD5Context &state, uint8_t digest[16]) {
    uint8_t count[8];
    // The count is saved before padding, because md5Update would add the padding's own bits to it.
    storeLittleEndian(state.countLow, count);
    storeLittleEndian(state.countHigh, count + 4);
    // 0x80, then zeros up to 56 bytes modulo 64.
    static const uint8_t PADDING[64] = {0x80};
    const size_t waiting = (state.countLow >> 3) & 63;
    // Pads by 1 to 64 bytes: 55 waiting need 1, while 56 leave no room for the count and need 64.
    // The 8 count bytes then complete the block, so the last update hashes it.
    md5Update(state, PADDING, waiting < 56 ? 56 - waiting : 120 - waiting);
    md5Update(state, count, 8);
    storeLittleEndian(state.a, digest);
    storeLittleEndian(state.b, digest + 4);
    storeLittleEndian(state.c, digest + 8);
    storeLittleEndian(state.d, digest + 12);
}

// The text is hashed in full before the digest replaces it in the context. An empty text is valid
// and hashes the padding block alone.
int CXMD5::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    CXMD5Context state;
    md5Init(state);
    md5Update(state, reinterpret_cast<const uint8_t *>(context.text.text), context.text.length);
    uint8_t digest[16];
    md5Final(state, digest);
    // The length is given because digest bytes may be zero. A failed copy is reported with the
    // same code as a failed argument.
    if (context.copyText(reinterpret_cast<const char *>(digest), 16)) return 1;
    execError(argumentCode);
    return 0;
}
