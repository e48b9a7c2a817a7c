// The sound file readers against files that sox writes at test time: the
// coding found must be what soxi reports, and the sample bytes found must
// be what sox itself takes out of the file.  Hand-made variants cover what
// sox does not write (odd-sized chunks, AIFC codings, sizes that lie).
#include "CXSoundFile.h"

#include "CXTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One scratch directory per test, shared by the shell commands and by the byte checks. File names
// are relative to it, and a later case overwrites the files of the one before, so each case must
// write its file before it reads it.
struct SoxDir {
    CXTempDir dir{"cxsound"};
    // Runs a shell line in the directory; true when it exited with 0.
    bool run(const std::string &line) const {
        // std::system starts a new shell each time, so the cd has to be repeated for each line.
        return std::system(("cd '" + dir.path + "' && " + line + " 2>/dev/null").c_str()) == 0;
    }
    std::string read(const std::string &name) const { return readFile(dir.path + "/" + name); }
    bool write(const std::string &name, const std::string &bytes) const {
        std::FILE *f = std::fopen((dir.path + "/" + name).c_str(), "wb");
        if (!f) return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // The close comes first in the condition so that it also happens after a short write. Its
        // result counts because buffered bytes may only fail to reach the disk then.
        return std::fclose(f) == 0 && ok;
    }
    uint64_t soxi(const std::string &option, const std::string &name) const {
        // The redirection empties soxi.txt before soxi starts, so a failed call leaves no number
        // from an earlier one; strtoull then gives 0, which does not match a real property.
        run("soxi " + option + " " + name + " >soxi.txt");
        return std::strtoull(read("soxi.txt").c_str(), nullptr, 10);
    }
};

// The layout holds positions counted from the start of these bytes, so it is only of use together
// with the same file contents.
bool parse(const std::string &file, CXSoundLayout &layout, std::string &reason) {
    return soundFileParse(reinterpret_cast<const uint8_t *>(file.data()), file.size(), layout, reason);
}

std::string samplesOf(const std::string &file, const CXSoundLayout &layout) {
    // substr throws when the offset lies past the end but silently shortens a length that is too
    // long. Tests that care about the length compare it separately.
    return file.substr(layout.offset, layout.length);
}

// A tone of 0.05 s, so that sample values of every size occur.
const char *const TONE = "synth 0.05 sine 300 gain -3";

}  // namespace

// Each case goes two ways from one file: the parser cuts the samples out of it, and sox strips the
// header itself. Both must end with identical bytes, which checks offset and length together.
TEST(SoundFile, EveryFormatAndWidthMatchesSox) {
    SoxDir sox;
    ASSERT_FALSE(sox.dir.path.empty());
    // A machine without sox fails here; the test is not skipped.
    ASSERT_TRUE(sox.run("command -v sox && command -v soxi")) << "sox is needed (scripts/install-deps.sh)";
    const struct Case {
        const char *options;  // how sox writes the file
        // Empty where a sample is one byte, since byte order means nothing there.
        const char *rawEndian; // how sox writes the same samples raw
        // The value covers sign and byte order but not width: 8-bit WAVE samples are SF_LINEAR_LE,
        // while 8-bit AU and AIFF samples are SF_SIGNED_BE.
        uint16_t format;
    } cases[] = {
        {"-t au -e mu-law -r 8000 -c 1", "", SF_MULAW},
        {"-t au -e signed -b 8 -r 11025 -c 1", "", SF_SIGNED_BE},
        {"-t au -e signed -b 16 -r 22050 -c 2", "-B", SF_SIGNED_BE},
        {"-t au -e signed -b 24 -r 8000 -c 1", "-B", SF_SIGNED_BE},
        {"-t au -e signed -b 32 -r 8000 -c 3", "-B", SF_SIGNED_BE},
        {"-t aiff -b 8 -r 8000 -c 1", "", SF_SIGNED_BE},
        {"-t aiff -b 16 -r 44100 -c 2", "-B", SF_SIGNED_BE},
        {"-t aiff -b 24 -r 32000 -c 1", "-B", SF_SIGNED_BE},
        {"-t aiff -b 32 -r 8000 -c 2", "-B", SF_SIGNED_BE},
        {"-t aifc -b 16 -r 16000 -c 1", "-B", SF_SIGNED_BE},
        {"-t wav -e unsigned -b 8 -r 8000 -c 1", "", SF_LINEAR_LE},
        {"-t wav -e signed -b 16 -r 8000 -c 2", "-L", SF_LINEAR_LE},
        {"-t wav -e signed -b 24 -r 48000 -c 2", "-L", SF_LINEAR_LE},
        {"-t wav -e signed -b 32 -r 8000 -c 1", "-L", SF_LINEAR_LE},
        {"-t wav -e mu-law -r 8000 -c 1", "", SF_MULAW},
        // More than two channels: sox writes the extensible header.
        {"-t wav -e signed -b 16 -r 8000 -c 4", "-L", SF_LINEAR_LE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_TRUE(sox.run(std::string("sox -n ") + c.options + " in " + TONE));
        // The raw copy is made from the file just written and not from a second synth, so dither
        // added in the first run is the same in both.
        ASSERT_TRUE(sox.run(std::string("sox in -t raw ") + c.rawEndian + " raw"));
        const std::string file = sox.read("in");
        CXSoundLayout layout;
        std::string reason;
        ASSERT_TRUE(parse(file, layout, reason)) << reason;
        EXPECT_EQ(layout.format, c.format);
        EXPECT_EQ(layout.rate, sox.soxi("-r", "in"));
        EXPECT_EQ(layout.channels, sox.soxi("-c", "in"));
        // The mu-law cases leave this check out, but a wrong width would still upset the frame
        // count below, which divides by it.
        if (c.format != SF_MULAW) {
            EXPECT_EQ(layout.width * 8u, sox.soxi("-b", "in"));
        }
        // soxi counts frames, not bytes. For the 44100 Hz stereo AIFF, 0.05 s is 2205 frames or
        // 8820 bytes, and 8820 / 2 / 2 gives 2205 again.
        EXPECT_EQ(layout.length / layout.width / layout.channels, sox.soxi("-s", "in"));
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
        EXPECT_TRUE(samplesOf(file, layout) == sox.read("raw")) << "sample bytes differ from sox's";
    }
}

TEST(SoundFile, FilesWrittenToAPipeKeepTheSamplesPresent) {
    // A writer to a pipe cannot go back to fill in the sizes: sox states
    // 0x7F000008 for AIFF's SSND, and huge or zero sizes elsewhere.
    SoxDir sox;
    ASSERT_TRUE(sox.run("command -v sox"));
    for (const char *type : {"aiff", "au", "wav"}) {
        SCOPED_TRACE(type);
        const std::string t = type;
        // No dither, so that both runs write the same samples.
        ASSERT_TRUE(sox.run("sox -D -n -t " + t + " -b 16 -r 8000 -c 1 - " + TONE + " | cat >piped"));
        // Written to a named file, sox can seek back and fill in the true sizes, which makes this
        // the reference for the piped run.
        ASSERT_TRUE(sox.run("sox -D -n -t " + t + " -b 16 -r 8000 -c 1 seekable." + t + " " + TONE));
        CXSoundLayout piped, seekable;
        std::string reason;
        ASSERT_TRUE(parse(sox.read("piped"), piped, reason)) << reason;
        ASSERT_TRUE(parse(sox.read("seekable." + t), seekable, reason)) << reason;
        // Both must come to 800 bytes: 0.05 s at 8000 Hz is 400 frames of two bytes. Taking the
        // piped header at its word would give far more.
        EXPECT_EQ(piped.length, seekable.length);
        EXPECT_TRUE(samplesOf(sox.read("piped"), piped) == samplesOf(sox.read("seekable." + t), seekable));
    }
    // This file is left from the first round of the loop. Finding SSND in it shows that the AIFF
    // round did use that chunk.
    const std::string aiff = sox.read("seekable.aiff");
    ASSERT_NE(aiff.find("SSND"), std::string::npos);
}

TEST(SoundFile, CompressedAndFloatingCodingsAreRefused) {
    SoxDir sox;
    ASSERT_TRUE(sox.run("command -v sox"));
    // The four-channel case differs from the plain floating-point one: its coding sits in the
    // sub-format of the extensible header, so the format tag alone does not reveal it.
    for (const char *options : {"-t wav -e ima-adpcm", "-t wav -e ms-adpcm", "-t wav -e floating-point",
                                "-t wav -e a-law", "-t au -e floating-point", "-t au -e a-law",
                                "-t wav -e floating-point -c 4"}) {
        SCOPED_TRACE(options);
        ASSERT_TRUE(sox.run(std::string("sox -n -r 8000 ") + options + " in " + TONE));
        CXSoundLayout layout;
        std::string reason;
        EXPECT_FALSE(parse(sox.read("in"), layout, reason));
        // The wording matters: it shows that the coding was turned down, and not that the header
        // was taken for a damaged one.
        EXPECT_NE(reason.find("not supported"), std::string::npos) << reason;
    }
}

namespace {

// Little- and big-endian pieces for the hand-made files.
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// The braces build the string from a list of characters, so zero bytes are kept where a C string
// would end: le16(1) is the two bytes 01 00.
std::string le16(uint16_t v) { return {char(v), char(v >> 8)}; }
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string be16(uint16_t v) { return {char(v >> 8), char(v)}; }

// "fmt " of a PCM WAVE.
std::string waveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    // Bytes per frame, with each sample rounded up to whole bytes: 12 bits take 2 bytes, and
    // 16-bit stereo gives 4.
    const uint16_t align = uint16_t(channels * ((bits + 7) / 8));
    // The body is 16 bytes, so with its 8-byte head the chunk takes 24, the number used in the
    // expected offsets.
    return "fmt " + le32(16) + le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

// The size counts "WAVE" and the chunks but not the first 8 bytes. The first chunk starts at byte
// 12, and callers add pad bytes themselves.
std::string riff(const std::string &chunks) { return "RIFF" + le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks; }

// COMM with an 80-bit rate of 8000 Hz, and an AIFC one with a compression.
std::string comm(uint16_t channels, uint16_t bits) {
    // The rate has exponent 0x400B - 0x3FFF = 12 and mantissa 0xFA / 0x80 = 1.953125, and 1.953125
    // * 4096 = 8000. The length 10 is passed because the literal holds zero bytes. The frame count
    // is fixed at 4 whatever samples follow. The whole chunk takes 26 bytes.
    return "COMM" + be32(18) + be16(channels) + be32(4) + be16(bits) + std::string("\x40\x0b\xfa\0\0\0\0\0\0\0", 10);
}
std::string commAifc(uint16_t channels, uint16_t bits, const char *type) {
    // Six bytes more than the plain COMM: the type, which must have four characters, and an empty
    // compression name with its pad byte. The whole chunk takes 32 bytes.
    return "COMM" + be32(24) + be16(channels) + be32(4) + be16(bits) +
           std::string("\x40\x0b\xfa\0\0\0\0\0\0\0", 10) + type + std::string("\0\0", 2);
}
std::string form(const char *kind, const std::string &chunks) {
    // The counterpart of riff() with big-endian sizes; the kind must be four characters long to
    // keep the first chunk at byte 12.
    return "FORM" + be32(uint32_t(4 + chunks.size())) + kind + chunks;
}

}  // namespace

TEST(SoundFile, HandMadeFilesFindTheirSamples) {
    const std::string samples = "\x01\x02\x03\x04\x05\x06\x07\x08";
    const struct Case {
        const char *what;
        std::string file;
        uint16_t format, channels, width;
        // Offsets are sums of the parts in front of the samples. For the odd WAVE chunk that is 12
        // for the RIFF head, 24 for the format, 12 for LIST with its three bytes and pad, and 8
        // for the data head, so 56. SSND adds 16, as its offset and block size follow the usual 8.
        size_t offset, length;
    } cases[] = {
        // An odd-sized chunk is followed by a pad byte the walk must skip.
        {"WAVE odd chunk before data", riff(waveFormat(1, 1, 8000, 16) + "LIST" + le32(3) + "abc" + '\0' + "data" +
                                            le32(8) + samples),
         SF_LINEAR_LE, 1, 2, 12 + 24 + 12 + 8, 8},
        {"WAVE data before fmt", riff("data" + le32(8) + samples + waveFormat(1, 2, 8000, 16)), SF_LINEAR_LE, 2, 2,
         20, 8},
        {"WAVE data size past the end", riff(waveFormat(1, 1, 8000, 8) + "data" + le32(0xFFFFFFF0u) + samples),
         SF_LINEAR_LE, 1, 1, 44, 8},
        {"WAVE partial frame dropped", riff(waveFormat(1, 2, 8000, 16) + "data" + le32(7) + samples.substr(0, 7)),
         SF_LINEAR_LE, 2, 2, 44, 4},
        {"AIFF odd chunk before SSND",
         form("AIFF", comm(1, 8) + "ANNO" + be32(1) + "x" + '\0' + "SSND" + be32(16) + be32(0) + be32(0) + samples),
         SF_SIGNED_BE, 1, 1, 12 + 26 + 10 + 16, 8},
        {"AIFF SSND offset honoured",
         form("AIFF", comm(1, 8) + "SSND" + be32(16) + be32(2) + be32(0) + samples), SF_SIGNED_BE, 1, 1,
         12 + 26 + 16 + 2, 6},
        {"AIFF 12-bit samples in two bytes",
         form("AIFF", comm(1, 12) + "SSND" + be32(16) + be32(0) + be32(0) + samples), SF_SIGNED_BE, 1, 2, 54, 8},
        {"AIFC sowt", form("AIFC", commAifc(1, 16, "sowt") + "SSND" + be32(16) + be32(0) + be32(0) + samples),
         SF_LINEAR_LE, 1, 2, 12 + 32 + 16, 8},
        {"AIFC ulaw", form("AIFC", commAifc(1, 16, "ulaw") + "SSND" + be32(16) + be32(0) + be32(0) + samples),
         SF_MULAW, 1, 1, 12 + 32 + 16, 8},
        {".snd stated size shorter than the file",
         ".snd" + be32(24) + be32(4) + be32(2) + be32(8000) + be32(1) + samples, SF_SIGNED_BE, 1, 1, 24, 4},
        {".snd size unknown", ".snd" + be32(28) + be32(0xFFFFFFFFu) + be32(1) + be32(8000) + be32(1) + "info" + samples,
         SF_MULAW, 1, 1, 28, 8},
        {"RIFF without WAVE is raw", "RIFF" + le32(8) + "AVI " + samples, SF_SIGNED_BE, 1, 1, 0, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXSoundLayout layout;
        std::string reason;
        ASSERT_TRUE(parse(c.file, layout, reason)) << reason;
        EXPECT_EQ(layout.format, c.format);
        EXPECT_EQ(layout.channels, c.channels);
        // The width comes from the coding as well as the bits field: AIFC ulaw states 16 bits but
        // stores one byte per sample.
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.offset, c.offset);
        // The smaller of the stated and the present size, cut to whole frames: 7 bytes of 16-bit
        // stereo leave 4. For SSND the 8 bytes of its own fields and the offset come off first, so
        // 16 with offset 2 leaves 6.
        EXPECT_EQ(layout.length, c.length);
    }
}

TEST(SoundFile, BrokenHeadersAreRefusedWithAReason) {
    // Added to most cases so that the named flaw, and not a lack of samples, is the cause of the
    // refusal.
    const std::string samples(8, '\x10');
    const struct Case {
        const char *what;
        // In the wrapping case JUNK starts at byte 12, and 12 + 8 + 0xFFFFFFF8 is 2^32 + 12. In 32
        // bits that is 12 again, so the walk would return to the same chunk. The SSND offset of 9
        // is just one more than the 8 sample bytes there.
        std::string file;
    } cases[] = {
        {".snd header cut", ".snd" + be32(24)},
        {".snd offset past the end", ".snd" + be32(4000) + be32(0) + be32(1) + be32(8000) + be32(1)},
        {".snd offset inside the header", ".snd" + be32(8) + be32(0) + be32(1) + be32(8000) + be32(1)},
        {".snd no channels", ".snd" + be32(24) + be32(0) + be32(1) + be32(8000) + be32(0) + samples},
        {".snd rate 0", ".snd" + be32(24) + be32(0) + be32(1) + be32(0) + be32(1) + samples},
        {"AIFF without SSND", form("AIFF", comm(1, 8))},
        {"AIFF without COMM", form("AIFF", "SSND" + be32(16) + be32(0) + be32(0) + samples)},
        {"AIFF width 0", form("AIFF", comm(1, 0) + "SSND" + be32(16) + be32(0) + be32(0) + samples)},
        {"AIFF SSND offset beyond", form("AIFF", comm(1, 8) + "SSND" + be32(16) + be32(9) + be32(0) + samples)},
        {"AIFC ima4", form("AIFC", commAifc(1, 16, "ima4") + "SSND" + be32(16) + be32(0) + be32(0) + samples)},
        {"FORM of another kind", form("8SVX", samples)},
        {"WAVE fmt cut", riff("fmt " + le32(16) + le16(1))},
        {"WAVE without data", riff(waveFormat(1, 1, 8000, 8))},
        {"WAVE no channels", riff(waveFormat(1, 0, 8000, 8) + "data" + le32(8) + samples)},
        {"WAVE rate 0", riff(waveFormat(1, 1, 0, 8) + "data" + le32(8) + samples)},
        {"WAVE 64-bit samples", riff(waveFormat(1, 1, 8000, 64) + "data" + le32(8) + samples)},
        // The extensible header names its coding in the sub-format GUID.
        {"WAVE extensible floating point",
         riff("fmt " + le32(40) + le16(0xFFFE) + le16(1) + le32(8000) + le32(32000) + le16(4) + le16(32) + le16(22) +
              le16(32) + le32(0) + le16(3) + std::string(14, '\0') + "data" + le32(8) + samples)},
        // A size near 2^32 must not wrap the walk back into the file.
        {"WAVE chunk size wraps", riff("JUNK" + le32(0xFFFFFFF8u) + waveFormat(1, 1, 8000, 8) + "data" + le32(8) + samples)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXSoundLayout layout;
        // A new string for each case, so that a text left by an earlier one cannot satisfy the
        // check below.
        std::string reason;
        EXPECT_FALSE(parse(c.file, layout, reason));
        EXPECT_FALSE(reason.empty());
    }
}

TEST(SoundFile, EveryPrefixOfAFileStaysInsideIt) {
    // Cut short anywhere, a file is refused or gives samples inside what
    // is there; AddressSanitizer catches a read past the end.
    const std::string samples(6, '\x22');
    // One file for each container, all with six sample bytes at the end, so the cuts fall in
    // heads, chunk bodies, padding and samples alike.
    for (const std::string &file :
         {riff(waveFormat(1, 1, 8000, 16) + "LIST" + le32(3) + "abc" + '\0' + "data" + le32(6) + samples),
          form("AIFC", commAifc(2, 8, "NONE") + "SSND" + be32(14) + be32(0) + be32(0) + samples),
          ".snd" + be32(24) + be32(6) + be32(3) + be32(8000) + be32(1) + samples}) {
        // Both ends are included: 0 passes an empty buffer, whose data pointer may be null, and
        // the last round passes the whole file.
        for (size_t n = 0; n <= file.size(); ++n) {
            // The copy holds just n bytes. Parsing the full string with a smaller size would hide
            // an overrun, since the bytes after the cut would still be valid memory.
            std::vector<uint8_t> copy(file.begin(), file.begin() + long(n));
            CXSoundLayout layout;
            std::string reason;
            if (soundFileParse(copy.data(), n, layout, reason)) {
                EXPECT_LE(layout.offset + layout.length, n);
            }
        }
    }
}

TEST(SoundFile, MuLawMatchesSoxBothWays) {
    // Every linear value sox codes to mu-law must code the same here, and
    // each code decodes to the value sox gives it.
    SoxDir sox;
    ASSERT_TRUE(sox.run("command -v sox"));
    std::string linear;
    // Steps of 7 give 9363 values, the last being 32766. The finest full mu-law step is 8 at this
    // scale, so none of those is jumped over. The counter is wider than 16 bits because an int16_t
    // could not pass 32767 to end the loop.
    for (int32_t v = -32768; v <= 32767; v += 7) linear += le16(uint16_t(int16_t(v)));
    ASSERT_TRUE(sox.write("linear", linear));
    // Dither would add noise before the cut to mu-law, and a code would no longer depend on its
    // input value alone.
    ASSERT_TRUE(sox.run("sox -D -t raw -r 8000 -c 1 -e signed -b 16 -L linear -t raw -e mu-law coded"));
    const std::string coded = sox.read("coded");
    ASSERT_EQ(coded.size(), linear.size() / 2);
    size_t differ = 0;
    for (size_t i = 0; i < coded.size(); ++i) {
        // The casts to uint8_t stop a signed char from spreading its sign over the high byte. The
        // first value is stored as 00 80, which gives 0x8000 and so -32768.
        const int16_t v = int16_t(uint8_t(linear[2 * i]) | uint8_t(linear[2 * i + 1]) << 8);
        // Mismatches are counted and checked once, because a systematic error would otherwise
        // report thousands of failures.
        if (linearToMuLaw(v) != uint8_t(coded[i])) ++differ;
    }
    EXPECT_EQ(differ, 0u);

    std::string codes;
    // The position of each byte is its own code, so the decoded pair at 2 * c belongs to code c.
    for (int c = 0; c < 256; ++c) codes += char(c);
    ASSERT_TRUE(sox.write("codes", codes));
    ASSERT_TRUE(sox.run("sox -t raw -r 8000 -c 1 -e mu-law codes -t raw -e signed -b 16 -L decoded"));
    const std::string decoded = sox.read("decoded");
    ASSERT_EQ(decoded.size(), 512u);
    for (int c = 0; c < 256; ++c) {
        const int16_t v = int16_t(uint8_t(decoded[2 * c]) | uint8_t(decoded[2 * c + 1]) << 8);
        // Codes 0x7F and 0xFF both decode to zero, so coding the values back could not tell them
        // apart; comparing the decoded values covers all 256.
        EXPECT_EQ(muLawToLinear(uint8_t(c)), v) << "code " << c;
    }
}
