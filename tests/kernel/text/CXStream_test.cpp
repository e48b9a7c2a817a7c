// Streams over files, pipes and memory, and the stored format of integers
// and strings.
#include "CXGlobals.h"
#include "CXStream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::string;

// Closes the stream at the end of a test, whatever happened.
struct Holder {
    CXStream *stream = nullptr;
    explicit Holder(CXStream *s) : stream(s) {}
    // Closing clears the pointer it is given, and closing null returns IO_NORMAL, so a test may
    // close the held stream itself to check the status and this second close does nothing.
    ~Holder() { osStreamClose(stream); }
    // Two holders of one stream would each close it, so copying is ruled out.
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;
};

// Owns a string returned by streamReadString. It copies the pointer's value when built, so it must
// be declared after the read that sets the pointer. A null from a failed read is fine, since free
// ignores null.
struct FreeOnExit {
    char *text;
    ~FreeOnExit() { std::free(text); }
};

// Gives each test a new directory of its own and puts the global stream settings back afterwards,
// so tests may change settings and leave files without affecting the next one.
class StreamTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "cxstreamXXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable, NUL-terminated copy
        // of the pattern.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir = name.data();
    }
    void TearDown() override {
        // The settings are process-wide and outlive the fixture. They are reset here rather than
        // in the tests because a failed ASSERT returns from the test body early, while TearDown
        // still runs.
        byteSwap = true;
        abortPending = false;
        stringScrambleKey = nullptr;
        macCharsetInput = false;
        useMemoryMap = true;
        // The files go first because rmdir only removes an empty directory. Names that were never
        // created, or that were registered twice, just make unlink fail, which is ignored.
        for (const std::string &f : created) unlink(f.c_str());
        rmdir(dir.c_str());
    }

    // Only registers the name for removal; the file itself is not created, which lets tests ask
    // for paths that must be missing.
    std::string path(const char *name) {
        std::string p = dir + "/" + name;
        created.push_back(p);
        return p;
    }
    std::string writeFile(const char *name, const Bytes &content) {
        std::string p = path(name);
        FILE *f = std::fopen(p.c_str(), "wb");
        // ASSERT macros return without a value, so they do not compile in a function returning a
        // string; hence EXPECT followed by an ordinary check.
        EXPECT_NE(f, nullptr);
        if (f) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        return p;
    }
    static Bytes readFile(const std::string &p) {
        Bytes out;
        FILE *f = std::fopen(p.c_str(), "rb");
        if (!f) return out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
        return out;
    }
    // Everything written through the callback, as stored in a file.
    template <typename F> Bytes stored(F write) {
        // Repeated calls in one test share this file, so the result depends on mode "w" emptying
        // it. Otherwise a two-byte string stored after a four-byte one would keep an old tail.
        std::string p = path("stored");
        CXStream *s = osStreamOpen(p.c_str(), "w");
        EXPECT_NE(s, nullptr);
        if (!s) return Bytes();
        write(s);
        // The close has to come before the read, because written bytes may still sit in the
        // stream's buffer until then.
        EXPECT_EQ(osStreamClose(s), IO_NORMAL);
        return readFile(p);
    }

    std::string dir;
    std::vector<std::string> created;
};

// Hands over a pointer into b and a 32-bit length, so callers declare the bytes before the stream
// and keep them alive until it is closed.
CXStream *memory(const Bytes &b) { return osStreamOpenMemory(CXTextSpan(b.data(), uint32_t(b.size()))); }

// Close-on-exec is a descriptor flag, read with F_GETFD, unlike the status flags of F_GETFL.
// Without it the descriptor would leak into programs started by exec.
bool closeOnExec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

// --- Integers

TEST_F(StreamTest, IntegersAreStoredBigEndianAndReadBack) {
    // The lambdas capture nothing, so they convert to plain function pointers and one table can
    // cover integer types of different widths and signs.
    struct Case {
        const char *what;
        StreamStatus (*write)(CXStream *);
        Bytes bytes;
        bool (*readBack)(CXStream *);
    };
    // Negative values are stored in two's complement: -300 is 65536 - 300 = 65236, or FE D4, and
    // -70000 becomes FF FE EE 90.
    const Case cases[] = {
        {"uint8", [](CXStream *s) { return streamWriteUint8(0xAB, s); }, "\xAB",
         [](CXStream *s) { uint8_t v = 0; return streamReadUint8(v, s) == IO_NORMAL && v == 0xAB; }},
        {"int8", [](CXStream *s) { return streamWriteInt8(-2, s); }, "\xFE",
         [](CXStream *s) { int8_t v = 0; return streamReadInt8(v, s) == IO_NORMAL && v == -2; }},
        {"uint16", [](CXStream *s) { return streamWriteUint16(0x1234, s); }, "\x12\x34",
         [](CXStream *s) { uint16_t v = 0; return streamReadUint16(v, s) == IO_NORMAL && v == 0x1234; }},
        {"int16", [](CXStream *s) { return streamWriteInt16(-300, s); }, "\xFE\xD4",
         [](CXStream *s) { int16_t v = 0; return streamReadInt16(v, s) == IO_NORMAL && v == -300; }},
        {"uint32", [](CXStream *s) { return streamWriteUint32(0x89ABCDEF, s); }, "\x89\xAB\xCD\xEF",
         [](CXStream *s) { uint32_t v = 0; return streamReadUint32(v, s) == IO_NORMAL && v == 0x89ABCDEF; }},
        {"int32", [](CXStream *s) { return streamWriteInt32(-70000, s); }, Bytes("\xFF\xFE\xEE\x90", 4),
         [](CXStream *s) { int32_t v = 0; return streamReadInt32(v, s) == IO_NORMAL && v == -70000; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = stored([&](CXStream *s) { EXPECT_EQ(c.write(s), IO_NORMAL); });
        EXPECT_EQ(b, c.bytes);
        Holder m(memory(b));
        EXPECT_TRUE(c.readBack(m.stream));
        // Being at the end shows that the read took exactly as many bytes as the write produced.
        EXPECT_TRUE(osStreamAtEnd(m.stream));
    }
}

TEST_F(StreamTest, ByteSwapOffReadsAndWritesLittleEndian) {
    // The same bytes now mean something else: 01 02 reads as 0x0201, where the default setting
    // gives 0x0102. TearDown turns swapping on again.
    byteSwap = false;
    Bytes b("\x01\x02\x03\x04", 4);
    Holder m(memory(b));
    uint16_t v16 = 0;
    uint32_t v32 = 0;
    ASSERT_EQ(streamReadUint16(v16, m.stream), IO_NORMAL);
    EXPECT_EQ(v16, 0x0201);
    // Going back to the start lets the same four bytes serve the 32-bit read as well.
    osStreamSeek(m.stream, 0);
    ASSERT_EQ(streamReadUint32(v32, m.stream), IO_NORMAL);
    EXPECT_EQ(v32, 0x04030201u);
    EXPECT_EQ(stored([](CXStream *s) { streamWriteUint16(0x0102, s); }), Bytes("\x02\x01", 2));
}

TEST_F(StreamTest, FloatsKeepHostBytes) {
    double d = -1234.5678;
    float f = 3.25f;
    Bytes b = stored([&](CXStream *s) {
        EXPECT_EQ(streamWriteDouble(d, s), IO_NORMAL);
        EXPECT_EQ(streamWriteFloat(f, s), IO_NORMAL);
    });
    ASSERT_EQ(b.size(), 12u);
    // The setting that stores integers big-endian is untouched here, yet the double's bytes equal
    // those in memory. A stored float therefore only reads back on a host with the same float
    // layout.
    EXPECT_EQ(std::memcmp(b.data(), &d, 8), 0);
    Holder m(memory(b));
    double d2 = 0;
    float f2 = 0;
    EXPECT_EQ(streamReadDouble(d2, m.stream), IO_NORMAL);
    EXPECT_EQ(streamReadFloat(f2, m.stream), IO_NORMAL);
    // Exact comparison is right here, since the bits are copied and nothing is recalculated.
    EXPECT_EQ(d2, d);
    EXPECT_EQ(f2, f);
}

// A read delivers whole items only. With 13 bytes and items of four, 13 / 4 gives three items, the
// position stops at 12 and the odd byte stays unread. Getting fewer items than asked is IO_EOF,
// while asking for none is IO_NORMAL.
TEST_F(StreamTest, ShortMemoryReadsDeliverWholeItemsAndReportTheEnd) {
    struct Case {
        uint32_t available, size, count;
        uint32_t expectCount;
        StreamStatus expectStatus;
        uint32_t expectPosition;
    };
    const Case cases[] = {
        {2, 4, 1, 0, IO_EOF, 0},     // a uint32 with two bytes left
        {13, 4, 10, 3, IO_EOF, 12},  // ten items of four with 13 bytes left
        {12, 4, 3, 3, IO_NORMAL, 12}, // exactly enough
        {1, 1, 1, 1, IO_NORMAL, 1},  // a single byte
        {0, 1, 1, 0, IO_EOF, 0},     // nothing left
        {5, 1, 0, 0, IO_NORMAL, 0},  // nothing asked
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.available << " bytes, " << c.count << " x " << c.size);
        Bytes b(c.available, 'x');
        Holder m(memory(b));
        // The source holds only 'x', so a byte that is still zero right after the delivered items
        // proves that no part of the next item was copied.
        std::vector<uint8_t> out(64, 0);
        // The count goes in as the number wanted and comes out as the number delivered, so the
        // read needs a copy it can change.
        uint32_t count = c.count;
        EXPECT_EQ(osStreamRead(out.data(), c.size, count, m.stream), c.expectStatus);
        EXPECT_EQ(count, c.expectCount);
        EXPECT_EQ(osStreamTell(m.stream), c.expectPosition);
        EXPECT_EQ(out[c.expectPosition], 0) << "copied more than the whole items";
    }
}

TEST_F(StreamTest, FailedIntegerReadLeavesTheValue) {
    Bytes b("\x01", 1);
    Holder m(memory(b));
    // One byte is there where four are needed. The value must stay 77, so callers can preset a
    // default and keep it when the read fails.
    uint32_t v = 77;
    EXPECT_EQ(streamReadUint32(v, m.stream), IO_EOF);
    EXPECT_EQ(v, 77u);
}

TEST_F(StreamTest, AbortPendingFailsEveryRead) {
    // The length 4 counts "abc" and its NUL. The literal is split after the length because a, b
    // and c are hex digits and would otherwise be taken into the \x04 escape.
    Bytes b("\x00\x04" "abc\x00" "zzzzzzzz", 14);
    Holder m(memory(b));
    abortPending = true;
    uint8_t u8 = 9;
    uint32_t u32 = 9;
    // A non-null start value, never dereferenced, shows that the failing call itself sets the
    // pointer to null.
    char *text = reinterpret_cast<char *>(1);
    char buf[8];
    uint32_t count = 4;
    EXPECT_EQ(streamReadUint8(u8, m.stream), IO_ERROR);
    EXPECT_EQ(streamReadUint32(u32, m.stream), IO_ERROR);
    EXPECT_EQ(streamReadString(text, m.stream, 2), IO_ERROR);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(osStreamRead(buf, 1, count, m.stream), IO_ERROR);
    EXPECT_EQ(count, 0u);
    // None of the failed reads moved the position, which is why the same string can be read from
    // the start once the flag is cleared.
    EXPECT_EQ(osStreamTell(m.stream), 0u);
    EXPECT_EQ(u8, 9);
    // The failure lasts only as long as the flag: the stream keeps no error of its own and works
    // again.
    abortPending = false;
    EXPECT_EQ(streamReadString(text, m.stream, 2), IO_NORMAL);
    FreeOnExit f{text};
    EXPECT_STREQ(text, "abc");
}

TEST_F(StreamTest, NullStreamsAndWrongCallsFailCleanly) {
    uint8_t v;
    char *text = nullptr;
    char buf[4];
    uint32_t count = 1;
    CXStream *none = nullptr;
    EXPECT_EQ(streamReadUint8(v, none), IO_ERROR);
    EXPECT_EQ(streamWriteUint8(1, none), IO_ERROR);
    EXPECT_EQ(streamReadString(text, none, 1), IO_ERROR);
    EXPECT_EQ(osStreamRead(nullptr, 1, count, none), IO_ERROR);
    EXPECT_EQ(osStreamSeek(none, 0), IO_ERROR);
    // Holder relies on this result, as its destructor also runs for streams that failed to open or
    // were already closed.
    EXPECT_EQ(osStreamClose(none), IO_NORMAL);
    EXPECT_EQ(streamReadLine(buf, 0, none), IO_ERROR);

    Bytes b("\x01x\x00", 3);
    Holder m(memory(b));
    // The string tests use length fields of 1, 2 and 4 bytes. Other widths are refused before
    // anything is read, so the position is still 0 after the loop.
    for (uint8_t width : {0, 3, 8}) {
        EXPECT_EQ(streamReadString(text, m.stream, width), IO_ERROR);
        EXPECT_EQ(text, nullptr);
    }
    EXPECT_EQ(osStreamTell(m.stream), 0u);
    EXPECT_EQ(osStreamOpen("x", nullptr), nullptr);
    EXPECT_EQ(osStreamOpen("x", "q"), nullptr);
}

// --- Strings

TEST_F(StreamTest, StringsRoundTripWithTheirStoredLengths) {
    const std::string longer(300, 'q');
    const std::string huge(70000, 'h');
    struct Case {
        const char *text; // null for none
        uint8_t width;
        // The field counts the characters plus the NUL, which leaves 0 free to mean no string at
        // all: null stores 0, "" stores 1 and "abc" stores 4.
        Bytes storedPrefix; // the length field, big-endian
        size_t storedChars;
    };
    // Text too long for its field is cut, not refused. One byte holds at most 255, so 254 of the
    // 300 characters fit beside the NUL; two bytes hold 65535, so 65534 fit. Uncut, 300 characters
    // store 301, or 01 2D, and 70000 store 70001, or 00 01 11 71.
    const Case cases[] = {
        {nullptr, 1, Bytes("\x00", 1), 0},
        {nullptr, 2, Bytes("\x00\x00", 2), 0},
        {nullptr, 4, Bytes("\x00\x00\x00\x00", 4), 0},
        {"", 1, Bytes("\x01", 1), 0},
        {"", 2, Bytes("\x00\x01", 2), 0},
        {"", 4, Bytes("\x00\x00\x00\x01", 4), 0},
        {"abc", 2, Bytes("\x00\x04", 2), 3},
        {longer.c_str(), 1, Bytes("\xFF", 1), 254},
        {longer.c_str(), 2, Bytes("\x01\x2D", 2), 300},
        {huge.c_str(), 2, Bytes("\xFF\xFF", 2), 65534},
        {huge.c_str(), 4, Bytes("\x00\x01\x11\x71", 4), 70000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.text ? std::strlen(c.text) : 0) << " chars, width "
                                        << int(c.width) << (c.text ? "" : ", none"));
        Bytes b = stored([&](CXStream *s) { EXPECT_EQ(streamWriteString(c.text, s, c.width), IO_NORMAL); });
        // A null string is the length field alone. "abc" with a two-byte field takes 2 + 3 + 1 = 6
        // bytes.
        ASSERT_EQ(b.size(), c.width + (c.text ? c.storedChars + 1 : 0));
        EXPECT_EQ(b.substr(0, c.width), c.storedPrefix);
        if (c.text) {
            EXPECT_EQ(b.back(), '\0');
        }

        Holder m(memory(b));
        char *back = reinterpret_cast<char *>(1);
        ASSERT_EQ(streamReadString(back, m.stream, c.width), IO_NORMAL);
        FreeOnExit f{back};
        if (!c.text) {
            EXPECT_EQ(back, nullptr);
        } else {
            ASSERT_NE(back, nullptr);
            // Compares with the cut text, since the characters that did not fit are lost for good.
            EXPECT_EQ(std::string(back), std::string(c.text, c.storedChars));
        }
        EXPECT_TRUE(osStreamAtEnd(m.stream));
    }
}

TEST_F(StreamTest, DamagedStringsFailBeforeAllocatingOrStayTerminated) {
    struct Case {
        const char *what;
        Bytes bytes;
        uint8_t width;
        StreamStatus status;
        const char *text; // expected text on success
    };
    // A length is checked against what is left: 4 claimed with 3 bytes present is already IO_EOF.
    // When the bytes are there but the last is no NUL, the reader adds one, so length 3 with "abc"
    // still gives a proper C string.
    const Case cases[] = {
        {"1-byte length beyond the data", Bytes("\x09" "abc", 4), 1, IO_EOF, nullptr},
        {"2-byte length beyond the data", Bytes("\xFF\xFF" "abc", 5), 2, IO_EOF, nullptr},
        {"4-byte length of 4 GiB", Bytes("\xFF\xFF\xFF\xFF" "abc", 7), 4, IO_EOF, nullptr},
        {"4-byte length just one too many", Bytes("\x00\x00\x00\x04" "abc", 7), 4, IO_EOF, nullptr},
        {"length cut short", Bytes("\x00\x00", 2), 4, IO_EOF, nullptr},
        {"no length at all", Bytes(), 2, IO_EOF, nullptr},
        {"stored without its NUL", Bytes("\x03" "abc", 4), 1, IO_NORMAL, "abc"},
        {"NUL inside", Bytes("\x04" "a\0bc", 5), 1, IO_NORMAL, "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Holder m(memory(c.bytes));
        char *text = reinterpret_cast<char *>(1);
        EXPECT_EQ(streamReadString(text, m.stream, c.width), c.status);
        // Covers both outcomes, as text is either an allocated string or null by now.
        FreeOnExit f{text};
        if (c.text) {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.text);
        } else {
            EXPECT_EQ(text, nullptr);
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this predefined macro.
#define CX_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature instead. The test is nested because a preprocessor without
// __has_feature could not parse the call in the same condition.
#define CX_UNDER_SANITIZER 1
#endif
#endif

#ifndef CX_UNDER_SANITIZER
// Runs the check in a child process whose address space is limited, so that
// allocating what a false length claims fails there instead of succeeding
// quietly through overcommit.
bool passesWithLimitedMemory(bool (*check)()) {
    // The limit is set in a child because an ordinary process cannot raise a lowered hard limit
    // again, and the tests that follow need their memory.
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // 512 MiB is far below the false length 0xFFFFFFF0, which is nearly 4 GiB, yet leaves room
        // for the test program itself.
        rlimit limit = {512u << 20, 512u << 20};
        setrlimit(RLIMIT_AS, &limit);
        // The result travels as an exit code, since test failures recorded in the child would
        // never reach the parent. _exit skips the exit handlers and the flushing of output buffers
        // inherited from the parent.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal, for example after an uncaught allocation failure, did not exit
    // normally and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

// Each source claims 0xFFFFFFF0 bytes and holds three. The checks demand IO_EOF and a null string
// even though an allocation of the claimed size cannot succeed under the limit.
TEST_F(StreamTest, FalseLengthsAllocateNothingTheyClaim) {
#ifdef CX_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizer's reserved address space does not fit the limit";
#else
    struct Case {
        const char *what;
        bool (*check)();
    };
    const Case cases[] = {
        {"memory", [] {
             Bytes b("\xFF\xFF\xFF\xF0" "abc", 7);
             CXStream *s = memory(b);
             char *text = reinterpret_cast<char *>(1);
             bool ok = streamReadString(text, s, 4) == IO_EOF && !text;
             osStreamClose(s);
             return ok;
         }},
        {"file", [] {
             // A lambda that captures nothing cannot reach the fixture's directory, so this check
             // makes and removes its own file. mkstemp fills in the name, hence the array.
             char name[] = "/tmp/cxstreamlenXXXXXX";
             int fd = mkstemp(name);
             if (fd < 0) return false;
             Bytes b("\xFF\xFF\xFF\xF0" "abc", 7);
             bool written = write(fd, b.data(), b.size()) == ssize_t(b.size());
             close(fd);
             CXStream *s = osStreamOpen(name, "r");
             char *text = reinterpret_cast<char *>(1);
             // A failed write or open makes the check fail without touching a null stream, and the
             // clean-up below still runs.
             bool ok = written && s && streamReadString(text, s, 4) == IO_EOF && !text;
             osStreamClose(s);
             unlink(name);
             return ok;
         }},
        {"pipe", [] {
             int fds[2];
             if (pipe(fds) != 0) return false;
             Bytes b("\xFF\xFF\xFF\xF0" "abc", 7);
             if (write(fds[1], b.data(), b.size()) != ssize_t(b.size())) return false;
             // A blocking read only sees the end of a pipe once every write end is closed; with
             // this one open the check would hang.
             close(fds[1]);
             CXStream *s = osStreamFromDescriptor(fds[0], "r");
             char *text = reinterpret_cast<char *>(1);
             bool ok = s && streamReadString(text, s, 4) == IO_EOF && !text;
             osStreamClose(s);
             return ok;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(passesWithLimitedMemory(c.check));
    }
#endif
}

TEST_F(StreamTest, ScrambledStringsRoundTripAndHideTheirText) {
    const char *key = "qwertyui";
    const char *texts[] = {"", "a", "secret script text", "on mouseUp\n  beep\nend mouseUp"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        // Set anew in each round because the end of the previous round cleared it.
        stringScrambleKey = key;
        Bytes b = stored([&](CXStream *s) { EXPECT_EQ(streamWriteString(text, s, 2), IO_NORMAL); });
        size_t n = std::strlen(text);
        // Scrambling keeps the length, and the closing NUL stays a plain zero, so the layout
        // matches that of an ordinary string.
        ASSERT_EQ(b.size(), 2 + n + 1);
        EXPECT_EQ(b.back(), '\0');
        // An empty text is found in any string, and a single letter may match some byte by chance,
        // so only longer texts can show that the content is hidden.
        if (n > 1) {
            EXPECT_EQ(b.find(text), Bytes::npos);
        }

        Holder m(memory(b));
        char *back = nullptr;
        ASSERT_EQ(streamReadString(back, m.stream, 2), IO_NORMAL);
        FreeOnExit f{back};
        EXPECT_STREQ(back, text);

        // Without the key the text stays hidden.
        stringScrambleKey = nullptr;
        osStreamSeek(m.stream, 0);
        char *plain = nullptr;
        ASSERT_EQ(streamReadString(plain, m.stream, 2), IO_NORMAL);
        FreeOnExit g{plain};
        if (n > 1) {
            // Takes n bytes by count, because scrambled text may contain a zero byte that would
            // end a C string early.
            EXPECT_NE(std::string(plain, n), std::string(text));
        }
    }
}

TEST_F(StreamTest, ScrambledCutStringsStillRoundTrip) {
    std::string longer(400, 'k');
    // A running alphabet, unlike one repeated letter, makes a shifted or misplaced character
    // visible.
    for (size_t i = 0; i < longer.size(); i++) longer[i] = char('a' + i % 26);
    stringScrambleKey = "abcdefgh";
    Bytes b = stored([&](CXStream *s) { EXPECT_EQ(streamWriteString(longer.c_str(), s, 1), IO_NORMAL); });
    // The one-byte field, 254 characters and the NUL: 1 + 254 + 1.
    ASSERT_EQ(b.size(), 256u);
    Holder m(memory(b));
    char *back = nullptr;
    ASSERT_EQ(streamReadString(back, m.stream, 1), IO_NORMAL);
    FreeOnExit f{back};
    EXPECT_EQ(std::string(back), longer.substr(0, 254));
}

TEST_F(StreamTest, MacCharsetStringsAreConvertedOnRead) {
    // The four bytes counted here are all text, with no stored NUL, so this also depends on the
    // reader terminating the string itself.
    Bytes b("\x00\x04" "caf\x8E", 6);
    macCharsetInput = true;
    Holder m(memory(b));
    char *text = nullptr;
    ASSERT_EQ(streamReadString(text, m.stream, 2), IO_NORMAL);
    FreeOnExit f{text};
    EXPECT_STREQ(text, "caf\xE9");
}

// --- Positioning

TEST_F(StreamTest, MemoryPositionsAreClampedToTheData) {
    // Memory streams pull a target outside the data back to the nearest end and still report
    // IO_NORMAL. With ten bytes, 5 - 50 gives 0, 10 - 3 gives 7 and 10 + 3 gives 10. A file stream
    // refuses a position before the start instead.
    Bytes b("0123456789", 10);
    Holder m(memory(b));
    struct Case {
        const char *what;
        StreamStatus (*move)(CXStream *, int64_t);
        int64_t start, offset;
        uint32_t expect;
    };
    const Case cases[] = {
        {"seek before the start", osStreamSeek, 5, -100, 0},
        {"seek past the end", osStreamSeek, 0, 100, 10},
        {"seek inside", osStreamSeek, 0, 4, 4},
        {"skip back one", osStreamSkip, 5, -1, 4},
        {"skip before the start", osStreamSkip, 5, -50, 0},
        {"skip past the end", osStreamSkip, 5, 50, 10},
        {"from the end", osStreamSeekFromEnd, 0, -3, 7},
        {"from the end, too far", osStreamSeekFromEnd, 0, -30, 0},
        {"from the end, beyond", osStreamSeekFromEnd, 0, 3, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its own position, so it does not depend on where the case before
        // it stopped.
        osStreamSeek(m.stream, c.start);
        EXPECT_EQ(c.move(m.stream, c.offset), IO_NORMAL);
        EXPECT_EQ(osStreamTell(m.stream), c.expect);
        EXPECT_EQ(osStreamAtEnd(m.stream), c.expect == 10);
    }
    EXPECT_EQ(osStreamSize(m.stream), 10u);
}

TEST_F(StreamTest, MemoryStreamsCannotBeWritten) {
    Bytes b("abc", 3);
    Holder m(memory(b));
    EXPECT_EQ(streamWriteUint8(1, m.stream), IO_ERROR);
    EXPECT_EQ(streamWriteString("x", m.stream, 1), IO_ERROR);
    EXPECT_EQ(osStreamTruncate(m.stream), IO_ERROR);
    // Flushing has nothing to do here and succeeds, so code that flushes need not know which kind
    // of stream it has.
    EXPECT_EQ(osStreamFlush(m.stream), IO_NORMAL);
    EXPECT_EQ(b, "abc");
}

TEST_F(StreamTest, OwnedMemoryIsReadAndFreedOnClose) {
    // The block comes from malloc and the test never frees it, because the stream takes ownership.
    uint8_t *data = static_cast<uint8_t *>(std::malloc(3));
    std::memcpy(data, "\x00\x02z", 3);
    CXStream *s = osStreamOpenOwnedMemory(data, 3);
    ASSERT_NE(s, nullptr);
    uint16_t v = 0;
    EXPECT_EQ(streamReadUint16(v, s), IO_NORMAL);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(osStreamClose(s), IO_NORMAL); // the leak checker sees a missing free
    EXPECT_EQ(s, nullptr);
}

// --- Files

TEST_F(StreamTest, OpeningFilesChoosesMappingOrTheCLibrary) {
    // A file can only be mapped from a multiple of the page size, so the offsets are built from
    // the real value, not from a fixed 4096.
    long page = sysconf(_SC_PAGESIZE);
    Bytes content(size_t(page) * 2 + 10, '\0');
    // The second term keeps the pattern from repeating every 256 bytes: position 0 holds 0 and
    // position 256 holds 1792 + 1, whose low byte is 1. Reading from a wrong offset therefore
    // shows up.
    for (size_t i = 0; i < content.size(); i++) content[i] = char(i * 7 + i / 251);
    std::string p = writeFile("data", content);
    struct Case {
        const char *what;
        bool mapAllowed, optionOn;
        uint32_t offset;
        bool expectMapped;
    };
    // Mapping needs all of these at once: the caller allows it, the option is on, the offset lies
    // on a page boundary and there is data after it. Otherwise the stream goes through the C
    // library.
    const Case cases[] = {
        {"mapped from the start", true, true, 0, true},
        {"mapped from a page boundary", true, true, uint32_t(page), true},
        {"inside a page: read from the file", true, true, 100, false},
        {"offset at the end", true, true, uint32_t(content.size()), false},
        {"option -m", true, false, 0, false},
        {"mapping not allowed", false, true, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        useMemoryMap = c.optionOn;
        Holder s(osStreamOpen(p.c_str(), "r", c.mapAllowed, false, c.offset));
        ASSERT_NE(s.stream, nullptr);
        // A null file marks a mapped stream, which then keeps its descriptor itself; code that
        // uses file must check for this first.
        EXPECT_EQ(s.stream->file == nullptr, c.expectMapped);
        int fd = c.expectMapped ? s.stream->descriptor : fileno(s.stream->file);
        EXPECT_TRUE(closeOnExec(fd));
        std::string rest;
        EXPECT_EQ(streamReadToEnd(s.stream, rest), IO_NORMAL);
        // Both ways of opening must give the same bytes, so callers need not care which one was
        // chosen.
        EXPECT_EQ(rest, content.substr(c.offset));
    }
}

TEST_F(StreamTest, ModesThatNeedAFileCreateItOnlyWhenTheyWrite) {
    struct Case {
        const char *mode;
        bool opens;
    };
    // "r+" creates a missing file here, unlike fopen, which fails for it. The plain read modes
    // fail and leave nothing behind.
    const Case cases[] = {{"r+", true}, {"a", true}, {"w", true}, {"r", false}, {"rb", false}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // Every case needs its own name; a file made by an earlier case would let "r" succeed.
        std::string name = "missing" + std::to_string(n++);
        std::string p = path(name.c_str());
        Holder s(osStreamOpen(p.c_str(), c.mode, true));
        EXPECT_EQ(s.stream != nullptr, c.opens);
        EXPECT_EQ(access(p.c_str(), F_OK) == 0, c.opens);
        if (s.stream) {
            // Mapping was allowed in the call above, yet the streams opened here have a C library
            // file, as they must be writable.
            EXPECT_TRUE(closeOnExec(fileno(s.stream->file)));
        }
    }
    EXPECT_EQ(osStreamOpen((dir + "/no/such/dir").c_str(), "w"), nullptr);
    EXPECT_EQ(osStreamOpen("~no_such_user_cx/file", "r"), nullptr);
}

TEST_F(StreamTest, FileReadsReportTheEndAndKeepTheirPositions) {
    std::string p = writeFile("ten", "0123456789");
    Holder s(osStreamOpen(p.c_str(), "r", false, false, 3));
    ASSERT_NE(s.stream, nullptr);
    EXPECT_EQ(osStreamTell(s.stream), 3u);
    // The size is that of the whole file and is not reduced by the starting offset of 3.
    EXPECT_EQ(osStreamSize(s.stream), 10u);
    char buf[16] = {};
    uint32_t count = 4;
    // From offset 3, seven bytes remain where 4 x 2 are wanted, so three pairs arrive. The odd '9'
    // is used up too and the stream is at its end, whereas a memory stream would leave it unread.
    EXPECT_EQ(osStreamRead(buf, 2, count, s.stream), IO_EOF);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::string(buf, 6), "345678");
    EXPECT_TRUE(osStreamAtEnd(s.stream));
    EXPECT_EQ(osStreamSeek(s.stream, 1), IO_NORMAL);
    EXPECT_EQ(osStreamSkip(s.stream, 2), IO_NORMAL);
    uint8_t v;
    EXPECT_EQ(streamReadUint8(v, s.stream), IO_NORMAL);
    EXPECT_EQ(v, '3');
    EXPECT_EQ(osStreamSkip(s.stream, -1), IO_NORMAL);
    EXPECT_EQ(osStreamTell(s.stream), 3u);
    EXPECT_EQ(osStreamSeekFromEnd(s.stream, -2), IO_NORMAL);
    EXPECT_EQ(osStreamTell(s.stream), 8u);
    // Unlike in memory, a position before the start is an error for a file, not a move to 0.
    EXPECT_EQ(osStreamSeek(s.stream, -5), IO_ERROR);
}

TEST_F(StreamTest, UpdateModeResyncsAndTruncates) {
    std::string p = writeFile("upd", "abcdefghij");
    Holder s(osStreamOpen(p.c_str(), "r+"));
    ASSERT_NE(s.stream, nullptr);
    ASSERT_EQ(streamWriteUint16(0x5859, s.stream), IO_NORMAL); // "XY"
    // The C library requires a flush or a repositioning when an update stream changes from writing
    // to reading; without it the next read is undefined.
    ASSERT_EQ(osStreamResync(s.stream), IO_NORMAL);
    uint8_t v = 0;
    ASSERT_EQ(streamReadUint8(v, s.stream), IO_NORMAL);
    EXPECT_EQ(v, 'c');
    ASSERT_EQ(osStreamResync(s.stream), IO_NORMAL);
    // Cuts at the current position: two bytes written and one read make 3, however far the library
    // has read ahead into its buffer.
    ASSERT_EQ(osStreamTruncate(s.stream), IO_NORMAL);
    EXPECT_EQ(osStreamSize(s.stream), 3u);
    EXPECT_EQ(osStreamClose(s.stream), IO_NORMAL);
    EXPECT_EQ(readFile(p), "XYc");
}

TEST_F(StreamTest, WriteFailuresAreReported) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    CXStream *s = osStreamOpen("/dev/full", "w");
    ASSERT_NE(s, nullptr);
    // Buffered writes succeed; the full device shows at the flush or close.
    EXPECT_EQ(streamWriteString("abc", s, 2), IO_NORMAL);
    EXPECT_EQ(osStreamFlush(s), IO_ERROR);
    // The failed flush does not block the stream: a new write is buffered as before, and the close
    // then reports its loss.
    EXPECT_EQ(streamWriteUint32(1, s), IO_NORMAL);
    EXPECT_EQ(osStreamClose(s), IO_ERROR);
    EXPECT_EQ(s, nullptr);
}

// --- Pipes

TEST_F(StreamTest, PipesReportNoMoreYetThenTheEnd) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // With O_NONBLOCK an empty pipe whose writer is still open answers at once; a blocking read
    // for the missing two bytes would wait forever.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    Holder s(osStreamFromDescriptor(fds[0], "r"));
    ASSERT_NE(s.stream, nullptr);
    EXPECT_TRUE(closeOnExec(fds[0]));
    EXPECT_EQ(s.stream->descriptor, fds[0]);
    ASSERT_EQ(write(fds[1], "ab", 2), 2);
    char buf[8];
    uint32_t count = 4;
    // IO_NONE means that more may come later, unlike IO_EOF. The two bytes that had arrived are
    // delivered and counted all the same.
    EXPECT_EQ(osStreamRead(buf, 1, count, s.stream), IO_NONE);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::string(buf, 2), "ab");
    uint32_t remaining;
    EXPECT_FALSE(osStreamRemaining(s.stream, remaining));
    ASSERT_EQ(write(fds[1], "cd", 2), 2);
    // Closing the last write end turns "no more yet" into a real end, which the reads below need.
    close(fds[1]);
    std::string rest;
    EXPECT_EQ(streamReadToEnd(s.stream, rest), IO_NORMAL);
    EXPECT_EQ(rest, "cd");
    count = 1;
    EXPECT_EQ(osStreamRead(buf, 1, count, s.stream), IO_EOF);
    EXPECT_EQ(osStreamResync(s.stream), IO_NORMAL);
}

// The empty handler is what makes the signal interrupt a read: ignoring SIGALRM would not disturb
// the read, and the default action would end the process.
void onAlarm(int) {}

TEST_F(StreamTest, InterruptedReadsResume) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // The parent waits about 300 ms for data while its timer fires every 50 ms, so the read is
        // interrupted several times before the text arrives.
        usleep(300000);
        ssize_t n = write(fds[1], "late", 4);
        _exit(n == 4 ? 0 : 1);
    }
    // If the parent kept this end open and the child failed to write, the read would never see an
    // end.
    close(fds[1]);
    struct sigaction action = {}, previous = {};
    action.sa_handler = onAlarm; // no SA_RESTART: the read sees EINTR
    sigaction(SIGALRM, &action, &previous);
    itimerval timer = {{0, 50000}, {0, 50000}}, stopped = {};
    setitimer(ITIMER_REAL, &timer, nullptr);

    Holder s(osStreamFromDescriptor(fds[0], "r"));
    ASSERT_NE(s.stream, nullptr);
    char buf[4];
    uint32_t count = 4;
    StreamStatus status = osStreamRead(buf, 1, count, s.stream);

    // The timer must stop before the old handler returns, or a late SIGALRM could meet the default
    // action and kill the test run.
    setitimer(ITIMER_REAL, &stopped, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    int childStatus = 0;
    waitpid(child, &childStatus, 0);
    EXPECT_EQ(status, IO_NORMAL);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::string(buf, 4), "late");
}

// --- Lines and the rest

TEST_F(StreamTest, ReadLineCutsAtTheFirstNewlineAfterText) {
    struct Case {
        const char *what;
        Bytes input;
        // The buffer size includes the NUL, so at most n - 1 characters are taken.
        uint32_t n;
        const char *text;
        uint32_t position;
    };
    // A newline that ends the line is consumed but not returned. With n = 4, "abc\nd" fills the
    // buffer and still takes the newline, ending at 4, while "abcdef\n" stops at 3 and leaves
    // "def" for the next call. Having nothing left is IO_NORMAL with an empty text.
    const Case cases[] = {
        {"one line of two", "P6\n640 480\n", 256, "P6", 3},
        {"leading newlines stay", "\n\nab\ncd", 256, "\n\nab", 5},
        {"exactly fills the buffer", "abc\nd", 4, "abc", 4},
        {"longer than the buffer", "abcdef\n", 4, "abc", 3},
        {"last line without newline", "tail", 256, "tail", 4},
        {"nothing left", "", 16, "", 0},
        {"a one-byte buffer", "xy", 1, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Memory and file streams must agree on both the text and the position.
        for (bool useFile : {false, true}) {
            SCOPED_TRACE(useFile ? "file" : "memory");
            std::string p;
            if (useFile) p = writeFile("line", c.input);
            Holder s(useFile ? osStreamOpen(p.c_str(), "r") : memory(c.input));
            ASSERT_NE(s.stream, nullptr);
            // The filler contains no NUL, so a missing terminator would spoil the comparison with
            // the expected text.
            std::vector<char> buf(c.n + 8, '#');
            EXPECT_EQ(streamReadLine(buf.data(), c.n, s.stream), IO_NORMAL);
            EXPECT_STREQ(buf.data(), c.text);
            EXPECT_EQ(osStreamTell(s.stream), c.position);
        }
    }
}

TEST_F(StreamTest, ReadToEndTakesTheRestOfMemory) {
    Bytes b("header:body\0with zero", 21);
    Holder m(memory(b));
    osStreamSeek(m.stream, 7);
    // The old content has to be replaced, not extended.
    std::string rest = "old";
    EXPECT_EQ(streamReadToEnd(m.stream, rest), IO_NORMAL);
    // Fourteen bytes are expected, including the zero after "body", so the result must be built by
    // length and not as a C string.
    EXPECT_EQ(rest, b.substr(7));
    EXPECT_EQ(streamReadToEnd(m.stream, rest), IO_NORMAL);
    EXPECT_EQ(rest, "");
}

// --- Character sets

TEST(CharsetTest, TablesConvertBothWays) {
    char all[256];
    for (int i = 0; i < 256; i++) all[i] = char(i);
    char mac[256], iso[256];
    std::memcpy(mac, all, 256);
    // The length is passed because the table contains a zero byte, and the text is converted in
    // place.
    textMacToIso(mac, 256);
    std::memcpy(iso, all, 256);
    textIsoToMac(iso, 256);
    EXPECT_EQ(uint8_t(mac[0x8E]), 0xE9); // e acute
    EXPECT_EQ(uint8_t(iso[0xE9]), 0x8E);
    EXPECT_EQ(mac[0], 0);
    // Printable ASCII is the same in both character sets, so these bytes must pass through
    // unchanged.
    for (int b = 0x20; b < 0x80; b++) {
        EXPECT_EQ(mac[b], char(b)) << b;
        EXPECT_EQ(iso[b], char(b)) << b;
    }
    // Above the control codes each table undoes the other.
    for (int b = 0x20; b < 256; b++) {
        char c = char(b);
        textMacToIso(&c, 1);
        textIsoToMac(&c, 1);
        // char may be signed, so bytes from 0x80 up would compare as negative numbers without the
        // cast.
        EXPECT_EQ(uint8_t(c), b) << "mac " << b;
        c = char(b);
        textIsoToMac(&c, 1);
        textMacToIso(&c, 1);
        EXPECT_EQ(uint8_t(c), b) << "iso " << b;
    }
}

} // namespace
