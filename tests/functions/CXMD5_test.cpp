// The MD5 digest against md5sum, run at test time: the RFC 1321 suite, the
// lengths around the padding boundary, input fed in uneven and unaligned
// pieces, a text past 512 MiB (where a 32-bit bit count wraps), and
// md5Digest as scripts call it.
#include "CXBinaryData_testsupport.h"
#include "CXCodes.h"
#include "CXFunction_testsupport.h"
#include "CXMD5.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using Strings = std::vector<std::string>;

std::string hexOf(const uint8_t *bytes, size_t n) {
    std::string hex;
    char pair[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        hex += pair;
    }
    return hex;
}

std::string hexOf(const std::string &bytes) {
    return hexOf(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

// The digest of bytes fed in pieces of the given sizes, in turn.
std::string digestInPieces(const uint8_t *bytes, size_t n, const std::vector<size_t> &pieces) {
    CXMD5Context state;
    md5Init(state);
    size_t done = 0;
    for (size_t k = 0; done < n; ++k) {
        const size_t piece = std::min(pieces[k % pieces.size()], n - done);
        md5Update(state, bytes + done, piece);
        done += piece;
    }
    uint8_t digest[16];
    md5Final(state, digest);
    return hexOf(digest, 16);
}

std::string digestOf(const std::string &text) {
    return digestInPieces(reinterpret_cast<const uint8_t *>(text.data()), text.size(), {text.size() + 1});
}

// md5sum's digests of the texts, in order.
Strings md5sumOf(const ScratchDir &dir, const Strings &texts) {
    std::string files;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string name = "t" + std::to_string(i);
        dir.write(name, texts[i]);
        files += " " + name;
    }
    const std::string out = dir.output("md5sum" + files);
    Strings digests;
    for (size_t start = 0; start < out.size();) {
        const size_t end = out.find('\n', start);
        digests.push_back(out.substr(start, 32));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return digests;
}

// Bytes that differ from block to block, so that a block handled twice or
// skipped changes the digest.
std::string patterned(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + i / 251) & 0xff);
    return s;
}

Strings referenceTexts() {
    Strings texts = {
        "", "a", "abc", "message digest", "abcdefghijklmnopqrstuvwxyz",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
        "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
    };
    for (size_t n : {55, 56, 63, 64, 65, 119, 120, 128}) texts.push_back(patterned(n));
    texts.push_back(patterned(1u << 20));
    return texts;
}

TEST(CXMD5AgainstMd5sum, TheSuiteAndThePaddingBoundaries) {
    ScratchDir dir;
    const Strings texts = referenceTexts();
    const Strings expected = md5sumOf(dir, texts);
    ASSERT_EQ(expected.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(digestOf(texts[i]), expected[i]) << texts[i].size() << " bytes";
}

TEST(CXMD5AgainstMd5sum, PiecesAndAlignmentDoNotMatter) {
    ScratchDir dir;
    const std::string text = patterned(1u << 20);
    const std::string expected = md5sumOf(dir, {text})[0];
    // One byte in front makes every block start off a 4-byte boundary.
    const std::string shifted = "x" + text;
    const auto *unaligned = reinterpret_cast<const uint8_t *>(shifted.data()) + 1;
    const std::vector<std::vector<size_t>> piecings = {
        {1}, {3, 61}, {63, 64, 65}, {1000}, {64}, {4096, 1, 127},
    };
    for (const std::vector<size_t> &pieces : piecings)
        EXPECT_EQ(digestInPieces(unaligned, text.size(), pieces), expected) << pieces[0];
}

TEST(CXMD5AgainstMd5sum, TextsPast512MiBCountTheirBitsIn64Bits) {
    // 2^29 bytes are 2^32 bits.  Zero pages mapped for reading cost no memory.
    const size_t n = (size_t(1) << 29) + 65;
    void *zeros = mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    ScratchDir dir;
    const std::string expected =
        dir.output("sh -c 'head -c " + std::to_string(n) + " /dev/zero | md5sum'").substr(0, 32);
    // The first call alone has more than 2^32 bits (a 32-bit product would
    // wrap), the second adds to a count already carried into the high word.
    EXPECT_EQ(digestInPieces(static_cast<const uint8_t *>(zeros), n, {(size_t(1) << 29) + 1, 64}),
              expected);
    munmap(zeros, n);
}

TEST(CXMD5AgainstMd5sum, ScriptsGetTheSixteenRawBytes) {
    ScratchDir dir;
    const Strings texts = referenceTexts();
    Strings inputs(texts.begin(), texts.begin() + 9);  // small enough to stand in a script
    inputs.push_back("2.5");                            // a number is digested as its text
    std::string script;
    for (size_t i = 0; i + 1 < inputs.size(); ++i)
        script += "  put base64Encode(md5Digest(" + bytesLiteral(inputs[i]) + ")) & \"|\"\n";
    script += "  put base64Encode(md5Digest(5/2)) & \"|\"\n";
    const Strings digests = barFields(dir.runScript(script));
    const Strings expected = md5sumOf(dir, inputs);
    ASSERT_EQ(digests.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string bytes = fromBase64(digests[i]);
        EXPECT_EQ(bytes.size(), 16u);  // also when a byte is 0
        EXPECT_EQ(hexOf(bytes), expected[i]) << "input " << i;
    }
}

class CXMD5FunctionTest : public FunctionTest {};

TEST_F(CXMD5FunctionTest, ArgumentErrors) {
    WithOperand<CXMD5> failing(FixedValue::failing());
    const CallResult r = evaluate(failing);
    EXPECT_FALSE(r.evaluated);
    EXPECT_EQ(r.execCodes, "282");
    const CallResult parsed = call(F_MD5DIGEST, "()");
    EXPECT_FALSE(parsed.parsed);
    EXPECT_NE(parsed.parseCodes.find("224"), std::string::npos);
}

}  // namespace
