// compress and decompress: members cx writes must pass gzip -t and unpack
// with gzip -d, members python's gzip and zlib write (names, times, extra
// fields, comments, header CRCs, several members in a row) must decompress in
// cx; in process, damaged and forged members fail cleanly and the output
// grows with the data, not with the stored length.
#include "CXBinaryData_testsupport.h"
#include "CXCodes.h"
#include "CXCompressFunctions.h"
#include "CXFunction_testsupport.h"

#include <zlib.h>

#include <cstring>
#include <memory>

namespace {

using Strings = std::vector<std::string>;

// The bytes of a gzip member of text as cx writes it.
std::string compressed(const std::string &text) {
    CXEvalContext out;
    EXPECT_EQ(gzipCompress(CXTextSpan(text), out), GZ_OK);
    return std::string(out.text.view());
}

struct Inflated {
    GzipStatus status;
    std::string text;
    uint32_t bufferSize;
};

Inflated decompressed(const std::string &member) {
    CXEvalContext out;
    // An exact copy, so that a read past the end is caught by the sanitizer.
    std::unique_ptr<char[]> exact(new char[member.size() + 1]);
    std::memcpy(exact.get(), member.data(), member.size());
    const GzipStatus status = gzipDecompress(CXTextSpan(exact.get(), uint32_t(member.size())), out);
    return {status, std::string(out.text.view()), out.getBufferSize()};
}

void putLittleEndian32(std::string &bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(uint8_t(value >> (8 * i)));
}

// Texts the script builds: empty, short, with NUL bytes, every byte value,
// and long and repetitive (so that deflate codes long matches).
const char *const SCRIPT_TEXTS =
    "  put empty into t[1]\n"
    "  put \"hello\" into t[2]\n"
    "  put numToChar(0) & \"a\" & numToChar(0) into t[3]\n"
    "  repeat with i = 0 to 255\n"
    "    put numToChar(i) after t[4]\n"
    "  end repeat\n"
    "  repeat with i = 1 to 20000\n"
    "    put \"line \" & i & return after t[5]\n"
    "  end repeat\n";

TEST(CXCompressAgainstGzip, CompressedTextsPassGzipTestAndUnpack) {
    ScratchDir dir;
    std::string script = SCRIPT_TEXTS;
    script += "  repeat with i = 1 to 5\n"
              "    put base64Encode(t[i]) & \"|\" & base64Encode(compress(t[i])) & \"|\"\n"
              "  end repeat\n";
    const Strings fields = barFields(dir.runScript(script));
    ASSERT_EQ(fields.size(), 10u);
    for (size_t i = 0; i < fields.size(); i += 2) {
        const std::string text = fromBase64(fields[i]);
        dir.write("member.gz", fromBase64(fields[i + 1]));
        EXPECT_EQ(dir.output("gzip -t member.gz"), "") << "text " << i / 2 + 1;
        EXPECT_TRUE(dir.output("gzip -dc member.gz") == text) << "text " << i / 2 + 1;
    }
}

// Members made by python: each line gives the member and its text, in
// base64, each followed by "|".
const char *const PYTHON_MEMBERS = R"(
import base64, gzip, io, struct, sys, zlib

def deflated(data, level=6):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()

def framed(data, flags=0, extra=b'', name=b'', comment=b'', level=6):
    header = struct.pack('<BBBBIBB', 0x1f, 0x8b, 8, flags, 1234567, 0, 3)
    if flags & 4: header += struct.pack('<H', len(extra)) + extra
    if flags & 8: header += name + b'\0'
    if flags & 16: header += comment + b'\0'
    if flags & 2: header += struct.pack('<H', zlib.crc32(header) & 0xffff)
    return header + deflated(data, level) + struct.pack('<II', zlib.crc32(data), len(data))

def named(data, name):
    buffer = io.BytesIO()
    with gzip.GzipFile(filename=name, mode='wb', fileobj=buffer, mtime=99) as f:
        f.write(data)
    return buffer.getvalue()

every = bytes(range(256)) * 100
large = b''.join(b'record %d\n' % i for i in range(30000))
members = [
    (b'hello world', gzip.compress(b'hello world', mtime=123456)),
    (b'named member', named(b'named member', 'notes.txt')),
    (b'all fields', framed(b'all fields', 4 | 8 | 16 | 2, b'XY\x04\0ab\0\0', b'n.txt', b'a comment')),
    (b'extra only', framed(b'extra only', 4, b'\0' * 300)),
    (every, gzip.compress(every, compresslevel=9)),
    (every, framed(every, level=0)),
    (b'', gzip.compress(b'')),
    (large, gzip.compress(large)),
    (b'first' + large + b'', gzip.compress(b'first') + gzip.compress(large) + gzip.compress(b'')),
    (large + b'last', gzip.compress(large) + gzip.compress(b'last')),
]
for text, member in members:
    sys.stdout.write(base64.b64encode(member).decode() + '|' + base64.b64encode(text).decode() + '|\n')
)";

TEST(CXCompressAgainstGzip, MembersFromPythonDecompress) {
    ScratchDir dir;
    dir.write("members.py", PYTHON_MEMBERS);
    const Strings fields = barFields(dir.output("python3 members.py"));
    ASSERT_EQ(fields.size(), 20u);
    std::string script;
    for (size_t i = 0; i < fields.size(); i += 2)
        script += "  put base64Encode(decompress(base64Decode(\"" + fields[i] + "\"))) & \"|\"\n";
    const Strings results = barFields(dir.runScript(script));
    ASSERT_EQ(results.size(), fields.size() / 2);
    for (size_t i = 0; i < results.size(); ++i) {
        // Large texts: compared whole, reported by size.
        const std::string actual = fromBase64(results[i]), expected = fromBase64(fields[2 * i + 1]);
        EXPECT_TRUE(actual == expected) << "member " << i << ": " << actual.size() << " bytes of "
                                        << expected.size();
    }
}

TEST(CXGzipCoding, TheMemberHasTheFixedHeaderAndTrailer) {
    const std::string empty = compressed("");
    ASSERT_EQ(empty.size(), 20u);
    EXPECT_EQ(empty.substr(0, 10), std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10));
    EXPECT_EQ(empty.substr(12), std::string(8, '\0'));  // CRC and length of nothing

    const std::string text("text\0with\0NUL bytes", 19);
    const std::string member = compressed(text);
    const auto *trailer = reinterpret_cast<const uint8_t *>(member.data() + member.size() - 8);
    const uint32_t crc = uint32_t(trailer[0] | trailer[1] << 8 | trailer[2] << 16 | uint32_t(trailer[3]) << 24);
    EXPECT_EQ(crc, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(text.data()), uInt(text.size()))));
    EXPECT_EQ(trailer[4], text.size());
    const Inflated back = decompressed(member);
    EXPECT_EQ(back.status, GZ_OK);
    EXPECT_EQ(back.text, text);
}

TEST(CXGzipCoding, DamagedHeadersAreRefused) {
    const std::string good = compressed("some text to frame");
    auto withHeader = [&](uint8_t flags, const std::string &fields) {
        std::string m = good;
        m[3] = char(flags);
        m.insert(10, fields);
        return m;
    };
    struct Case {
        const char *what;
        std::string member;
    };
    const Case cases[] = {
        {"shorter than header and trailer", good.substr(0, 17)},
        {"another first byte", "\x1e" + good.substr(1)},
        {"another method", good.substr(0, 2) + "\x07" + good.substr(3)},
        {"a reserved flag", withHeader(0x20, "")},
        {"extra field longer than the input", withHeader(4, "\xff\xff")},
        {"extra field one byte longer than the input",
         withHeader(4, std::string(1, char(good.size() - 10 + 1)) + std::string(1, '\0'))},
        {"name without its NUL", withHeader(8, "").substr(0, 10) + std::string(40, 'n')},
        {"comment without its NUL", withHeader(16, "").substr(0, 10) + std::string(40, 'c')},
        {"header CRC past the end", withHeader(8 | 2, "").substr(0, 10) + std::string(16, 'n') + '\0' + "x"},
        {"bytes after the member", good + "garbage that is not gzip"},
        {"a second member cut short", good + good.substr(0, 12)},
    };
    for (const Case &c : cases) {
        const Inflated r = decompressed(c.member);
        EXPECT_EQ(r.status, GZ_BAD_HEADER) << c.what;
        EXPECT_EQ(r.text, "") << c.what;
    }
}

TEST(CXGzipCoding, DamagedDataFailsWithoutReadingOutside) {
    const std::string text = "a text long enough to give deflate some matches, matches, matches";
    const std::string member = compressed(text);
    // Every truncation fails: the trailer or the data is missing.
    for (size_t n = 0; n < member.size(); ++n)
        EXPECT_NE(decompressed(member.substr(0, n)).status, GZ_OK) << n << " bytes";
    // Every flipped byte of the deflate data either fails cleanly or
    // inflates to something (a stream may end early and find a trailer).
    for (size_t at = 10; at < member.size() - 8; ++at) {
        std::string damaged = member;
        damaged[at] = char(damaged[at] ^ 0x5a);
        const Inflated r = decompressed(damaged);
        EXPECT_TRUE(r.status == GZ_OK || r.status == GZ_BAD_DATA || r.status == GZ_BAD_HEADER);
        if (r.status != GZ_OK) {
            EXPECT_EQ(r.text, "");
        }
    }
}

TEST(CXGzipCoding, TheStoredLengthBoundsTheResultButNotTheAllocation) {
    const std::string text = "hello, stored length";
    std::string member = compressed(text);
    const size_t lengthAt = member.size() - 4;
    struct Case {
        uint32_t stored;
        GzipStatus status;
    };
    const Case cases[] = {
        {uint32_t(text.size()), GZ_OK},
        {uint32_t(text.size()) - 1, GZ_BAD_DATA},  // more inflates than announced
        {0, GZ_BAD_DATA},
        {0xffffffffu, GZ_OK},  // forged: must not allocate 4 GiB
    };
    for (const Case &c : cases) {
        putLittleEndian32(member, lengthAt, c.stored);
        const Inflated r = decompressed(member);
        EXPECT_EQ(r.status, c.status) << c.stored;
        if (c.status == GZ_OK) {
            EXPECT_EQ(r.text, text);
            EXPECT_LT(r.bufferSize, 1u << 16) << c.stored;
        }
    }
    // A wrong CRC is not checked.
    putLittleEndian32(member, lengthAt, uint32_t(text.size()));
    putLittleEndian32(member, lengthAt - 4, 0xdeadbeef);
    EXPECT_EQ(decompressed(member).text, text);
}

TEST(CXGzipCoding, OutputGrowsWithWhatInflates) {
    // 8 MiB of zeros deflate to a few KiB: the output must grow well past a
    // first guess made from the input size, in steps, to the exact result.
    const std::string zeros(8u << 20, '\0');
    std::string member = compressed(zeros);
    ASSERT_LT(member.size(), 64u << 10);
    for (uint32_t stored : {uint32_t(zeros.size()), 0xffffffffu}) {
        putLittleEndian32(member, member.size() - 4, stored);
        const Inflated r = decompressed(member);
        ASSERT_EQ(r.status, GZ_OK);
        EXPECT_TRUE(r.text == zeros);
        EXPECT_LE(r.bufferSize, 2 * zeros.size() + (64u << 10));
    }
}

class CXCompressFunctionsTest : public FunctionTest {};

TEST_F(CXCompressFunctionsTest, ScriptErrorsNameTheirCause) {
    struct Case {
        int16_t code;
        CXExpression *operand;
        const char *codes;
    };
    const Case cases[] = {
        {F_COMPRESS, FixedValue::failing(), "108"},
        {F_DECOMPRESS, FixedValue::failing(), "129"},
        {F_DECOMPRESS, FixedValue::text("not gzip at all, but long enough"), "130"},
        {F_DECOMPRESS, FixedValue::text(compressed("abc").substr(0, 19)), "131"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CXExpression> node;
        if (c.code == F_COMPRESS)
            node.reset(new WithOperand<CXCompress>(c.operand));
        else
            node.reset(new WithOperand<CXDecompress>(c.operand));
        const CallResult r = evaluate(*node);
        EXPECT_FALSE(r.evaluated) << c.codes;
        EXPECT_EQ(r.execCodes, c.codes);
    }
    // A number is compressed as its text.
    WithOperand<CXCompress> number(FixedValue::number(2.5));
    const CallResult r = evaluate(number);
    EXPECT_EQ(decompressed(r.text).text, "2.5");
    EXPECT_FALSE(call(F_DECOMPRESS, "()").parsed);
    EXPECT_NE(call(F_DECOMPRESS, "()").parseCodes.find("66"), std::string::npos);
}

}  // namespace
