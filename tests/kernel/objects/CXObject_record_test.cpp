// The common object record and the custom property set records: the bytes
// written, round trips, the optional fields, old-version fonts, and records
// that are corrupt, truncated or inconsistent.
#include "CXObject.h"

#include "CXStream.h"
#include "CXVarCell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using Bytes = std::string;

// Big-endian field builders for the fixtures.
Bytes u8(uint8_t v) { return Bytes(1, char(v)); }
// The high byte goes first, and u32 stacks two of these the same way, so u16(0x0205) is the bytes
// 02 05 and u32(1) is 00 00 00 01.
Bytes u16(uint16_t v) { return u8(uint8_t(v >> 8)) + u8(uint8_t(v)); }
Bytes u32(uint32_t v) { return u16(uint16_t(v >> 16)) + u16(uint16_t(v)); }
// A string with a 2-byte length counting its NUL; none is length 0.
Bytes str2(const char *s) { return s ? u16(uint16_t(std::strlen(s) + 1)) + s + Bytes(1, '\0') : u16(0); }
// An array record of one element.
Bytes array1(const char *key, const char *value) {
    // The element count takes four bytes. The key's one-byte length counts its NUL, but the
    // value's two-byte length does not, because no NUL is stored after a value. array1("k", "v")
    // is therefore 10 bytes: 00000001, 02, 'k' 00, 0001, 'v'.
    return u32(1) + u8(uint8_t(std::strlen(key) + 1)) + key + Bytes(1, '\0') + u16(uint16_t(std::strlen(value))) +
           value;
}

// Every optional field of the record, then a named custom property set and
// the next object's tag.
const Bytes fullRecord = u32(1001)                // id
                         + str2("ok")             // name
                         + u32(0x978)             // flags: visible, 3D, opaque, border, script, own font
                         + u16(2) + u16(16)       // font index, text height
                         + str2("beep\n")         // script
                         + u16(0x0205)            // mask: colour slots 0 and 2, pattern slot 1
                         + u16(2)                 // colour count
                         + u16(0xffff) + u16(0) + u16(0) + str2("red")   // slot 0, named
                         + u16(0) + u16(0x8080) + u16(0) + str2(nullptr) // slot 2, by numbers
                         + u16(0xfe01)            // extras: 1 pattern, fields 12-17 and cantSelect
                         + u32(137)               // pattern id
                         + u16(0xfffb) + u16(10) + u16(100) + u16(20) // rect -5,10 100x20
                         + array1("k", "v")       // default custom property set
                         + u8(3)                  // border width
                         + u8(0xfe)               // shadow offset -2
                         + str2("tip")            // tool tip
                         + u16(7)                 // altId
                         + u8(6);                 // ink srcXor
// A named set is introduced by tag byte 24, then carries its name and the same array form as the
// unnamed default set, which sits inside the record without a tag.
const Bytes namedSet = u8(24) + str2("s") + array1("a", "xy");
// Any byte other than 24 ends the run of named sets. Loads that should succeed append this tag,
// because the reader looks for a tag after the record and fails if the data simply stops there.
const Bytes nextTag = u8(5);

// Holds one temporary file per test. The path stays empty until the first save, so tests that only
// load never touch the disk.
class ObjectRecord : public testing::Test {
protected:
    void TearDown() override {
        if (!path.empty()) unlink(path.c_str());
    }
    // What the callback writes, as stored in a file.
    template <typename F>
    Bytes stored(F write) {
        // The file is created once and reused by later saves in the same test. mkstemp fills in
        // the X's of name and opens the file; only the name is needed, so the descriptor is closed
        // at once.
        if (path.empty()) {
            char name[] = "/tmp/cxobjrecXXXXXX";
            int fd = mkstemp(name);
            EXPECT_GE(fd, 0);
            if (fd >= 0) close(fd);
            path = name;
        }
        CXStream *s = osStreamOpen(path.c_str(), "w");
        EXPECT_NE(s, nullptr);
        if (!s) return Bytes();
        EXPECT_EQ(write(s), 0);
        // The stream must be closed before the file is read back, since anything still buffered
        // would be absent from the result.
        EXPECT_EQ(osStreamClose(s), IO_NORMAL);
        Bytes out;
        FILE *f = std::fopen(path.c_str(), "rb");
        if (!f) return out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
        return out;
    }
    // Writes the record first and the named sets after it, the order in which load reads them. A
    // non-zero status from the record skips the sets and reaches the check in stored.
    Bytes saved(CXObject &o) {
        return stored([&](CXStream *s) {
            int status = o.saveObjectRecord(s);
            return status ? status : o.saveCustomPropertySets(s);
        });
    }
    std::string path;
};

// Reads the record (and the named sets) of bytes; the status of the first
// failure, 0 when all was read.
int load(CXObject &o, const Bytes &bytes, const char *version = "2.3", uint32_t *left = nullptr) {
    // The length is passed explicitly because the fixtures contain zero bytes, which would end a C
    // string early.
    CXStream *s = osStreamOpenMemory(CXTextSpan(bytes.data(), uint32_t(bytes.size())));
    int status = o.loadObjectRecord(s, version);
    // The sets start where the record ends, so after a failed record the position means nothing
    // and they are not attempted.
    if (status == 0) status = o.loadCustomPropertySets(s);
    // The count must be taken while the stream is still open. It tells the caller how many bytes
    // the two loads left unread.
    if (left) osStreamRemaining(s, *left);
    osStreamClose(s);
    return status;
}

std::string element(const CXVarCell *set, const char *key) {
    CXArrayEntry *e = const_cast<CXVarCell *>(set)->findElement(CXTextSpan(key), true, false);
    return e ? std::string(e->value.text.view()) : "<none>";
}

TEST_F(ObjectRecord, NewObjectIsWrittenIn24Bytes) {
    CXObject o;
    o.setRect(CXRect{1, 2, 30, 40});
    // The 24 bytes are id 4, empty name 2, flags 4, mask 2, colour count 2, extras 2 and rectangle
    // 8. No optional field follows, since every value still has its default.
    EXPECT_EQ(saved(o), u32(0) + str2(nullptr) + u32(0x960) + u16(0) + u16(0) + u16(0) + u16(1) + u16(2) +
                            u16(30) + u16(40));
}

TEST_F(ObjectRecord, FullRecordLoadsAndWritesBackByteForByte) {
    CXObject o;
    uint32_t left = 0;
    ASSERT_EQ(load(o, fullRecord + namedSet + nextTag, "2.3", &left), 0);
    // Only the single byte of nextTag may remain. A count of 0 would mean that the set loader had
    // swallowed the tag of the following object.
    EXPECT_EQ(left, 1u) << "the next tag stays for the caller";

    EXPECT_EQ(o.getId(), 1001u);
    EXPECT_EQ(o.getName(), "ok");
    EXPECT_EQ(o.getFontIndex(), 2);
    EXPECT_EQ(o.getTextHeight(), 16);
    EXPECT_EQ(o.getScript(), "beep\n");
    EXPECT_EQ(o.getColorCount(), 2);
    EXPECT_EQ(o.getPatternCount(), 1);
    // Colours are stored packed, not by slot number. The mask's low byte 0x05 names slots 0 and 2,
    // so slot 2 is found at index 1; in the same way pattern slot 1 is at index 0.
    EXPECT_EQ(o.getColors()[1].green, 0x8080);
    EXPECT_EQ(o.getColorName(0), "red");
    EXPECT_EQ(o.getColorName(1), "");
    EXPECT_EQ(o.getPatternIds()[0], 137u);
    // Positions are signed 16-bit values: the stored 0xfffb comes back as -5. The shadow offset
    // below is a signed byte, 0xfe for -2.
    EXPECT_EQ(o.getRect(), (CXRect{-5, 10, 100, 20}));
    EXPECT_EQ(o.getBorderWidth(), 3);
    EXPECT_EQ(o.getShadowOffset(), -2);
    EXPECT_EQ(o.getToolTip(), "tip");
    EXPECT_EQ(o.getAltId(), 7);
    EXPECT_EQ(o.getInk(), 6);
    EXPECT_TRUE(o.getCantSelect());
    const CXVarCell *sets = o.getCustomPropertySets();
    ASSERT_NE(sets, nullptr);
    // The unnamed default set heads the list, and the sets read after the record are linked behind
    // it.
    EXPECT_TRUE(sets->getName().empty());
    EXPECT_EQ(element(sets, "k"), "v");
    ASSERT_NE(sets->next, nullptr);
    EXPECT_EQ(sets->next->getName().view(), "s");
    EXPECT_EQ(element(sets->next, "a"), "xy");

    // Byte equality shows that nothing was lost, reordered or normalised between loading and
    // saving, including the colour name and the empty one.
    EXPECT_EQ(saved(o), fullRecord + namedSet);
}

TEST_F(ObjectRecord, ScriptLengthChoosesTheField) {
    // The stored length counts the NUL. 0xfffe characters need a length of 0xffff, the largest
    // that two bytes hold; one character more would need 0x10000, so the ordinary script field
    // cannot take it.
    for (size_t length : {size_t(0xfffe), size_t(0xffff)}) {
        SCOPED_TRACE(length);
        const bool isLong = length > 0xfffe;
        CXObject o;
        o.setScript(std::string(length, 'a'));
        Bytes bytes = saved(o);
        // The flags start at offset 6, after the 4-byte id and the 2-byte length of the missing
        // name.
        const Bytes flagsWritten = bytes.substr(6, 4);
        // The script bit is 0x10. In the record it announces the ordinary script field, so it is
        // left out for the long script even though the object in memory keeps it.
        EXPECT_EQ(flagsWritten, u32(isLong ? 0x960 : 0x970));
        EXPECT_TRUE(o.getFlags() & OF_HAS_SCRIPT) << "the object keeps its flag";
        CXObject back;
        ASSERT_EQ(load(back, bytes + nextTag), 0);
        EXPECT_EQ(back.getScript().size(), length);
        // For the long script the flag was absent from the stored flags, so loading has to set it
        // again once the script has been found.
        EXPECT_TRUE(back.getFlags() & OF_HAS_SCRIPT);
        EXPECT_EQ(saved(back), bytes);
    }
}

TEST_F(ObjectRecord, OnlyValuesOtherThanTheDefaultsAreWritten) {
    // Each row changes one property and gives the bit expected in the extras word and the bytes
    // expected after the rectangle. Border width 0 and ink 0 are written because the test is
    // against the default, not against zero. The cantSelect row has no tail, as the bit itself is
    // the value.
    const struct Case {
        const char *label;
        void (*change)(CXObject &);
        uint16_t extras;
        Bytes tail;
    } cases[] = {
        {"defaults", [](CXObject &) {}, 0, ""},
        {"border width", [](CXObject &o) { o.setBorderWidth(0); }, 0x4000, u8(0)},
        {"shadow offset", [](CXObject &o) { o.setShadowOffset(-4); }, 0x2000, u8(0xfc)},
        {"tool tip", [](CXObject &o) { o.setToolTip("t"); }, 0x1000, str2("t")},
        {"altId", [](CXObject &o) { o.setAltId(1); }, 0x0800, u16(1)},
        {"ink", [](CXObject &o) { o.setInk(0); }, 0x0400, u8(0)},
        {"cantSelect", [](CXObject &o) { o.setCantSelect(true); }, 0x0200, ""},
    };
    // A fresh object for each row keeps the bits of earlier rows out of the extras word. The
    // comparison starts at offset 14, which is 4 + 2 + 4 + 2 + 2 bytes for the fields before that
    // word.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXObject o;
        c.change(o);
        Bytes bytes = saved(o);
        // id, no name, flags, mask, colour count come first.
        EXPECT_EQ(bytes.substr(14), u16(c.extras) + u16(0) + u16(0) + u16(0) + u16(0) + c.tail);
    }
}

TEST_F(ObjectRecord, OnlyNamedSetsStillCarryAnEmptyDefaultSet) {
    CXObject o;
    // No field 12 in the record: the named set arrives alone.
    const Bytes plain = u32(0) + str2(nullptr) + u32(0x960) + u16(0) + u16(0) + u16(0) + u16(0) + u16(0) + u16(0) +
                        u16(0);
    // Loading must put an empty unnamed set in front of the named one, so that the head of the
    // list is the default set even when the record had none.
    ASSERT_EQ(load(o, plain + namedSet + nextTag), 0);
    const CXVarCell *sets = o.getCustomPropertySets();
    ASSERT_NE(sets, nullptr);
    EXPECT_TRUE(sets->getName().empty());
    ASSERT_NE(sets->next, nullptr);
    EXPECT_EQ(sets->next->getName().view(), "s");

    Bytes withDefault = plain;
    // Offset 14 is the extras word, and bit 0x8000 announces the default set. The save is thus one
    // array longer than what was loaded: a count of zero, written as u32(0) after the rectangle.
    withDefault.replace(14, 2, u16(0x8000));
    EXPECT_EQ(saved(o), withDefault + u32(0) + namedSet);
}

TEST_F(ObjectRecord, RecordWithoutNamedSetsGainsNoSet) {
    CXObject o;
    // The 14 zero bytes are the mask, the colour count, the extras word and the four rectangle
    // values, two bytes each.
    ASSERT_EQ(load(o, u32(0) + str2(nullptr) + u32(0x960) + Bytes(14, '\0') + nextTag), 0);
    EXPECT_EQ(o.getCustomPropertySets(), nullptr);
}

TEST_F(ObjectRecord, OldFilesNameTheFont) {
    // Version 1.3: font name, text height, size and style stand where newer
    // files have the font index.
    const Bytes old = u32(4) + str2(nullptr) + u32(0x968) + str2("courier") + u16(14) + u16(12) + u16(0x55) +
                      u16(0) + u16(0) + u16(0) + u16(7) + u16(8) + u16(9) + u16(10);
    CXObject o;
    // The version string decides how the font part is read. Flag 0x08 only says that a font is
    // present; "1.3" makes the loader expect a name and three numbers instead of an index and a
    // height.
    ASSERT_EQ(load(o, old + nextTag, "1.3"), 0);
    EXPECT_EQ(o.getTextHeight(), 14);
    // The rectangle comes after the font fields, so it is right only if exactly their bytes were
    // consumed.
    EXPECT_EQ(o.getRect(), (CXRect{7, 8, 9, 10}));
}

TEST_F(ObjectRecord, CountsAndMaskAreMadeToAgree) {
    // The mask's low byte marks colour slots and its high byte pattern slots. When it claims more
    // entries than are stored, the lowest slots are kept: 0x0007 with one colour becomes 0x0001,
    // and 0xf000 with one pattern becomes 0x1000. When more are stored than it claims, the mask
    // stands and the surplus is dropped.
    const struct Case {
        const char *label;
        uint16_t mask;
        uint16_t colours;
        uint16_t patterns;
        uint16_t mask_after;
    } cases[] = {
        {"consistent", 0x0301, 1, 2, 0x0301},
        {"mask claims more colours", 0x0007, 1, 0, 0x0001},
        {"more colours than the mask", 0x0002, 3, 0, 0x0002},
        {"colours without any slot", 0x0000, 2, 0, 0x0000},
        {"ten colours for eight slots", 0x00ff, 10, 0, 0x00ff},
        {"mask claims more patterns", 0xf000, 0, 1, 0x1000},
        {"fifteen patterns for one slot", 0x0100, 0, 15, 0x0100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Bytes bytes = u32(0) + str2(nullptr) + u32(0x960) + u16(c.mask) + u16(c.colours);
        // As many entries are written as the count says, including those without a slot. The
        // loader has to read past them, or the rectangle would be taken from the middle of an
        // entry.
        for (uint16_t i = 0; i < c.colours; ++i) bytes += u16(i) + u16(i) + u16(i) + str2("c");
        bytes += u16(c.patterns);
        for (uint16_t i = 0; i < c.patterns; ++i) bytes += u32(200 + i);
        bytes += u16(1) + u16(2) + u16(3) + u16(4);
        CXObject o;
        ASSERT_EQ(load(o, bytes + nextTag), 0);
        EXPECT_EQ(o.getColorPatternMask(), c.mask_after);
        // The invariant after loading is one array entry per mask bit. With mask 0x00ff and ten
        // stored colours, eight remain.
        EXPECT_EQ(o.getColorCount(), __builtin_popcount(c.mask_after & 0xff));
        EXPECT_EQ(o.getPatternCount(), __builtin_popcount(c.mask_after >> 8));
        EXPECT_EQ(o.getRect(), (CXRect{1, 2, 3, 4})) << "every stored entry was read";
        // Opening reaches every entry the mask names.
        o.open();
        o.close();
    }
}

TEST_F(ObjectRecord, InkOutOfTheTableBecomesSrcCopy) {
    for (uint8_t stored : {uint8_t(25), uint8_t(26), uint8_t(255)}) {
        SCOPED_TRACE(int(stored));
        // Extras bit 0x0400 announces the ink byte, which follows the rectangle.
        Bytes bytes = u32(0) + str2(nullptr) + u32(0x960) + u16(0) + u16(0) + u16(0x0400) + u16(0) + u16(0) +
                      u16(0) + u16(0) + u8(stored);
        CXObject o;
        ASSERT_EQ(load(o, bytes + nextTag), 0);
        // 25 is the last ink accepted as stored; 26 and 255 both load as 3. The record as a whole
        // still loads, so an unknown ink is not treated as corruption.
        EXPECT_EQ(o.getInk(), stored <= 25 ? stored : 3);
    }
}

TEST_F(ObjectRecord, CorruptRecordsAreRefused) {
    // No tag is appended here. The cut exactly at the end of fullRecord must fail too, because the
    // loader finds no byte telling it whether a named set follows.
    const Bytes whole = fullRecord + namedSet;
    // Every cut of the record fails; what was read is freed with the object.
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        CXObject o;
        EXPECT_NE(load(o, whole.substr(0, n)), 0);
    }
    // The first three rows announce more than the data holds, for example 65535 colours with two
    // bytes left, and must end in an error status. The last two hold a complete set whose name is
    // missing or empty; such a set could not be told from the unnamed default one.
    const struct Case {
        const char *label;
        Bytes bytes;
    } cases[] = {
        {"colour count beyond the data", u32(0) + str2(nullptr) + u32(0x960) + u16(0xff) + u16(0xffff) + u16(0)},
        {"pattern count beyond the data", u32(0) + str2(nullptr) + u32(0x960) + u16(0) + u16(0) + u16(15) + u32(1)},
        {"name longer than the data", u32(0) + u16(0xffff) + "ab"},
        {"set record without a name", fullRecord + u8(24) + str2(nullptr) + array1("a", "b")},
        {"set record with an empty name", fullRecord + u8(24) + str2("") + array1("a", "b")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXObject o;
        EXPECT_NE(load(o, c.bytes), 0);
    }
}

}  // namespace
