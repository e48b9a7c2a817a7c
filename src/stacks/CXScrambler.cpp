// The scrambler's fixed tables and its two modes, and the password digest.
// Every value here is part of the stored format of password-protected stacks:
// changing one makes those stacks and their passwords unreadable.
#include "CXScrambler.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// Substitution tables.  Each keyed table is a permutation of 0-255 and each
// printable table a permutation of 0-94 (the codes 32-126 lowered by 32);
// the static_asserts below hold them to that.
constexpr uint8_t keyedFirst[256] = {
     18, 247, 180,  24,  52,  70, 175, 225, 161,  23,  35,  77, 163,  93, 249, 139,
    159,  22, 149, 224,  12, 201, 206,   0, 228,  46,  36, 113, 103,  62, 187, 126,
    134, 164, 101,  64, 194,  59,  54, 132,  44, 166,  15, 124,  72,  94, 145,   6,
    191,  10, 125,  56, 229,  32, 147, 248, 160,  37,   2, 204, 200, 115, 179,  95,
     57, 110, 245, 199,  92,  79,  38, 151, 119, 152, 254,  16,  89, 123, 158, 192,
    153,  43, 210,  20, 157,  21, 107,  75, 209, 246, 140, 223, 144, 156,  80,  40,
    189,  98,  65,   5, 127, 137,  55, 252, 174, 130, 172, 154, 230,  81,  14,  60,
    148, 241,  91, 131, 250, 193,  69,  19,  50, 253, 208,  90, 114, 135, 183, 176,
      8, 186,  73, 116,  97, 213, 181,   9, 106,  42, 105, 218,  13, 222, 207, 178,
    240, 117, 146, 150, 234, 221, 142,  49, 190,  28, 211, 143, 121, 227,  68, 237,
    138, 231, 128, 171,  99, 133, 112, 167,  82,   3, 168, 118, 100, 182, 184, 177,
    226,  67,  30,  83,  33, 239, 236, 155,  53,  85,  61,  27, 220, 235,  11, 202,
      1,  86,  71,  26, 215, 205, 216, 102,  58,  66, 129, 219,   7, 214,  74, 185,
     45,  47, 232, 122, 141,  96, 197,  51, 170, 136,  34,  17, 203, 251,  63, 217,
     39,  87,  29, 198, 255,  25, 173,  78, 111, 243, 244, 233, 195,  41, 238, 212,
    165,  84, 188, 162, 108, 104, 120, 242, 196,  76,  48, 109, 169,  31,   4,  88,
};

constexpr uint8_t keyedSecond[256] = {
     96,  47, 202, 124,  93, 132, 222, 173,  61,  70,  99,  22,   4,  51, 104,  43,
     87, 219, 208, 250,   8, 233, 212, 186, 114, 111, 191, 151,  11,   3,   0,  38,
    239, 216, 102,  13,  45,  42,  71, 242, 164, 209, 203, 148, 137,  98,  57, 154,
    175,  29, 179,  91, 220, 112,  68, 228, 165,  78, 117, 200, 231, 171,  80, 182,
     15, 167, 184, 198, 163, 211, 120, 143, 135,  62,   9,  33,  53,  41,  36, 253,
     89, 185,  25, 119, 129, 115, 247, 236,  21,  66, 190, 106, 205,  40,  27, 153,
     67, 152, 217, 206, 189, 248, 214,  14,  28, 207, 156, 100, 131,  63, 210, 116,
     31,  82, 227, 138, 158,  19,  44,  95,  30, 223, 144, 101,  88, 150,  23,  55,
    215, 130, 255, 177, 229, 169, 232,  76,  26, 149, 176, 109,  64,  73, 121, 224,
    245, 237,  94, 125, 192, 180,  74,  52, 103,   1,  83, 181, 133,  20, 193, 170,
    161, 195, 107, 199, 113, 183,  24,  17,   6, 145,  48,  46, 235, 188, 126, 201,
      5,  72, 141,  58,  65,  39,  84, 251,  34,  85,  86,  12, 110, 254, 139, 249,
     92, 225, 127, 172,  32,  69, 204, 155, 118,  97, 221, 168, 160,  77,  10, 241,
      2,  81, 128, 146, 134, 105,  60, 122,  18,  16, 166, 187, 142,  59, 178,  50,
    136, 240, 157, 194, 123, 108,  56,  49,  90, 159, 162, 147, 213, 246, 218, 238,
    230,  54, 197, 226, 234,  75,  79,  37,   7, 196, 252, 174,  35, 244, 140, 243,
};

constexpr uint8_t printableFirst[95] = {
     38,  15,  52,  25,  64,  13,   7,  43,  65,  22,  48,  78,  84,  92,  17,   8,  88,  26,  69,
     72,  40,  83,  73,  63,  93,  44,  61,  89,  35,  42,  18,   9,  54,  67,  56,  55,  31,  46,
     90,  85,  74,  14,  79,  45,  16,  37,  59,  94,   0,  27,  50,   2,  28,  75,  81,   6,  19,
     82,  23,   3,   1,  24,  62,  47,  20,  39,  70,  12,  51,  66,  91,  53,  33,  68,  76,  11,
     86,  58,  49,  87,  41,   5,   4,  29,  21,  71,  80,  10,  36,  34,  32,  57,  60,  30,  77,
};

constexpr uint8_t printableSecond[95] = {
     17,  20,   3,  91,  35,  89,  21,  10,  59,  19,  84,  26,  23,  69,  68,  93,  62,  38,  77,
     90,  14,  52,  54,  47,  49,  32,  16,  58,  72,  71,  75,  61,  42,  74,  70,  12,  57,   8,
     34,  56,  33,  40,  82,  25,  92,  24,  13,  66,   4,  11,  15,  44,  29,  37,  80,  45,  94,
      7,  81,  36,  48,  51,  76,  18,  73,  55,  88,  27,   0,  67,  41,  79,  50,  39,  46,  60,
     78,  86,  31,  22,  30,   2,   9,  43,  87,  65,  64,   5,  63,  85,  28,  83,  53,   6,   1,
};

// Distances of the swap passes: before the key is mixed in, and the same six
// in another order after it.
constexpr uint32_t firstDistances[6] = {3, 7, 1, 12, 5, 2};
constexpr uint32_t secondDistances[6] = {5, 2, 12, 1, 3, 7};

constexpr uint32_t KEYED_ALPHABET = 256;
constexpr uint32_t PRINTABLE_ALPHABET = 95;
constexpr uint8_t PRINTABLE_BASE = 32;

// Digest constants: the starting state is (DIGEST_SEED + i * DIGEST_STEP) for
// byte i; the salt is mixed over DIGEST_SALT_ROUNDS rounds; password bytes are
// multiplied by DIGEST_MULTIPLIER; bytes are normalised into a-z by
// subtracting DIGEST_NORMALISE (at most 26, the width of a-z, so the
// normalising walk always lands on a letter).
constexpr uint8_t DIGEST_SEED = 0x5A;
constexpr uint8_t DIGEST_STEP = 0x33;
constexpr uint32_t DIGEST_SALT_ROUNDS = 29;
constexpr int32_t DIGEST_MULTIPLIER = 61;
constexpr uint8_t DIGEST_NORMALISE = 23;
constexpr uint32_t SALT_SIZE = 9;
constexpr uint32_t MAX_PASSWORD = 65535;

static_assert(DIGEST_NORMALISE > 0 && DIGEST_NORMALISE <= 26, "normalising must land in a-z");

constexpr bool isPermutation(const uint8_t *table, uint32_t n) {
    bool seen[256] = {};
    for (uint32_t i = 0; i < n; i++) {
        if (table[i] >= n || seen[table[i]]) return false;
        seen[table[i]] = true;
    }
    return true;
}

constexpr std::array<uint8_t, 256> inverseOf(const uint8_t *table) {
    std::array<uint8_t, 256> inverse{};
    for (uint32_t i = 0; i < 256; i++) inverse[table[i]] = uint8_t(i);
    return inverse;
}

static_assert(isPermutation(keyedFirst, KEYED_ALPHABET), "keyed table 1 is no permutation");
static_assert(isPermutation(keyedSecond, KEYED_ALPHABET), "keyed table 2 is no permutation");
static_assert(isPermutation(printableFirst, PRINTABLE_ALPHABET), "printable table 1 is no permutation");
static_assert(isPermutation(printableSecond, PRINTABLE_ALPHABET), "printable table 2 is no permutation");

// The keyed tables are permutations, so the first index holding a byte is
// found by one lookup instead of a search.
constexpr std::array<uint8_t, 256> keyedFirstInverse = inverseOf(keyedFirst);
constexpr std::array<uint8_t, 256> keyedSecondInverse = inverseOf(keyedSecond);

void substitute(uint8_t *bytes, uint32_t n, const uint8_t *table, uint32_t alphabet) {
    for (uint32_t j = 0; j < n; j++) bytes[j] = table[uint32_t(j + bytes[j]) % alphabet];
}

// Reverses substitute() for a keyed table: the byte before was (e - j) mod 256.
void substituteInverse(uint8_t *bytes, uint32_t n, const std::array<uint8_t, 256> &inverse) {
    for (uint32_t j = 0; j < n; j++) bytes[j] = uint8_t(inverse[bytes[j]] - j);
}

// The key as 8 bytes read as text: a shorter key is padded with zeros rather
// than read beyond its end.
struct ScrambleKey {
    uint8_t bytes[SCRAMBLE_KEY_SIZE] = {};
    explicit ScrambleKey(const char *key) {
        for (uint32_t i = 0; i < SCRAMBLE_KEY_SIZE && key[i]; i++) bytes[i] = uint8_t(key[i]);
    }
};

void mixKey(uint8_t *bytes, uint32_t n, const ScrambleKey &key) {
    for (uint32_t j = 0; j < n; j++) bytes[j] ^= key.bytes[j % SCRAMBLE_KEY_SIZE];
}

void shift(uint8_t *bytes, uint32_t n, uint8_t amount) {
    for (uint32_t j = 0; j < n; j++) bytes[j] = uint8_t(bytes[j] + amount);
}

// Lowers a byte by DIGEST_NORMALISE until it is a lowercase ASCII letter; a
// step that leaves it negative as a signed byte is repeated at once.
uint8_t normaliseDigestByte(uint8_t b) {
    while (!(b < 128 && b >= 'a' && b <= 'z')) {
        do {
            b = uint8_t(b - DIGEST_NORMALISE);
        } while (int8_t(b) < 0);
    }
    return b;
}

} // namespace

void swapPassForward(uint8_t *buffer, uint32_t n, uint32_t d) {
    if (!buffer || d >= n) return;
    for (uint32_t i = 0; i + d < n; i++) {
        uint8_t t = buffer[i];
        buffer[i] = buffer[i + d];
        buffer[i + d] = t;
    }
}

void swapPassBackward(uint8_t *buffer, uint32_t n, uint32_t d) {
    if (!buffer || d >= n) return;
    for (uint32_t i = n - d; i-- > 0;) {
        uint8_t t = buffer[i];
        buffer[i] = buffer[i + d];
        buffer[i + d] = t;
    }
}

char *scrambleString(CXTextSpan text, const char *key) {
    uint32_t n = text.length;
    char *result = static_cast<char *>(std::malloc(size_t(n) + 1));
    if (!result) return nullptr;
    if (n) std::memcpy(result, text.text, n);
    result[n] = '\0';

    uint8_t *bytes = reinterpret_cast<uint8_t *>(result);
    uint32_t alphabet = key ? KEYED_ALPHABET : PRINTABLE_ALPHABET;
    if (!key) shift(bytes, n, uint8_t(256 - PRINTABLE_BASE));
    substitute(bytes, n, key ? keyedFirst : printableFirst, alphabet);
    for (uint32_t d : firstDistances) swapPassForward(bytes, n, d);
    if (key) mixKey(bytes, n, ScrambleKey(key));
    substitute(bytes, n, key ? keyedSecond : printableSecond, alphabet);
    for (uint32_t d : secondDistances) swapPassForward(bytes, n, d);
    if (!key) shift(bytes, n, PRINTABLE_BASE);
    return result;
}

char *scrambleWithKey(const char *text, const char *key) {
    if (!text || !key) return nullptr;
    return scrambleString(CXTextSpan(text), key);
}

char *scrambleText(const char *text) {
    if (!text) return nullptr;
    return scrambleString(CXTextSpan(text), nullptr);
}

void descrambleBuffer(char *buffer, const char *key, uint32_t length) {
    if (!buffer || !key) return;
    uint8_t *bytes = reinterpret_cast<uint8_t *>(buffer);
    for (uint32_t i = 6; i-- > 0;) swapPassBackward(bytes, length, secondDistances[i]);
    substituteInverse(bytes, length, keyedSecondInverse);
    mixKey(bytes, length, ScrambleKey(key));
    for (uint32_t i = 6; i-- > 0;) swapPassBackward(bytes, length, firstDistances[i]);
    substituteInverse(bytes, length, keyedFirstInverse);
}

void descrambleWithKey(char *buffer, const char *key, uint32_t length) {
    if (length == 0) return;
    descrambleBuffer(buffer, key, length - 1);
}

char *passwordDigest(CXTextSpan password, const char *salt) {
    uint8_t state[SCRAMBLE_KEY_SIZE];
    for (uint32_t i = 0; i < SCRAMBLE_KEY_SIZE; i++) state[i] = uint8_t(DIGEST_SEED + i * DIGEST_STEP);

    // The salt's first 9 bytes as text: nothing is read past its NUL.
    uint8_t saltBytes[SALT_SIZE] = {};
    for (uint32_t i = 0; salt && i < SALT_SIZE && salt[i]; i++) saltBytes[i] = uint8_t(salt[i]);
    for (uint32_t r = DIGEST_SALT_ROUNDS; r >= 1; r--) state[r % SCRAMBLE_KEY_SIZE] ^= saltBytes[r % SALT_SIZE];

    // The password with its terminator appended when that makes the length
    // odd; the terminator is a zero byte, so no copy is needed.  Since the
    // cycle is odd, every password byte meets every state byte exactly once;
    // were the bytes only xored in, all passwords would fall into 256
    // classes (each state byte would receive the same xor of all of them).
    // Adding the state byte changed just before makes every step depend on
    // the ones before it, so the order and position of the bytes count.
    uint32_t length = password.length < MAX_PASSWORD ? password.length : MAX_PASSWORD;
    uint32_t cycle = (length % 2 == 0) ? length + 1 : length;
    for (uint32_t n = 8 * cycle; n-- > 0;) {
        uint32_t at = n % cycle;
        int32_t b = at < length ? int8_t(password.text[at]) : 0;
        uint32_t k = n % SCRAMBLE_KEY_SIZE;
        uint8_t mixed = uint8_t(state[k] ^ uint8_t(b * DIGEST_MULTIPLIER));
        state[k] = uint8_t(mixed + state[(k + 1) % SCRAMBLE_KEY_SIZE]);
    }

    char *digest = static_cast<char *>(std::malloc(PASSWORD_DIGEST_SIZE));
    if (!digest) return nullptr;
    for (uint32_t i = 0; i < SCRAMBLE_KEY_SIZE; i++) digest[i] = char(normaliseDigestByte(state[i]));
    digest[SCRAMBLE_KEY_SIZE] = '\0';
    return digest;
}
