// The stack record: reading stack records with their objects, writing them
// back byte for byte, password-protected stacks and their substacks, and
// the refusal of corrupt or not yet readable records.
#include "CXStack.h"

#include "CXCard.h"
#include "CXGroup.h"
#include "CXAudioClip.h"
#include "CXVideoClip.h"
#include "CXStream.h"
#include "StackFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The SF_HAS_ bits announce optional fields of the record, and SF_RESIZABLE announces the four
// size limits. fullStack() must write a field for each of them, in the reader's order, or
// everything after the gap is read from the wrong place.
constexpr uint32_t FULL_FLAGS = SF_VISIBLE | SF_RESIZABLE | SF_HAS_LABEL | SF_HAS_DECORATIONS |
                                SF_HAS_STACK_FILES | SF_HAS_MENUBAR;
const char *const SCRIPT = "on openStack\nend openStack";

// A stack record with every table and one object of each readable kind.
StackFixture fullStack() {
    // The 3 is the record tag, which the caller of load() reads first. The id 1010 also serves as
    // the id counter and lies above the ids 1002 to 1006 used below, so the next new id is 1011.
    // The second none() stands where a plain record keeps its password digest.
    StackFixture f;
    f.u8(3).object(1010, "Main", FULL_FLAGS, SCRIPT, 100, 100, 256, 256).none().none();
    f.u32(1004);                                          // icon
    f.str("Main Window");                                 // label
    f.u16(0x1f);                                          // decorations
    f.u16(40).u16(50).u16(800).u16(600);                  // size limits
    f.str("ext1");                                        // externals
    // The font table is a count followed by size, style and name for each entry, so the first
    // entry is 12, 0x55, "Times".
    f.u16(2).u16(12).u16(0x55).str("Times").u16(14).u16(0x55).str("Courier");
    f.str("Other,/tmp/other.cx\n");                       // stackFiles
    f.str("Menu Bar");                                    // menubar
    // Both cards list group 1004 before its own record appears, so a card's list has to be
    // readable as bare ids.
    f.card(1002, "One", {1004}).card(1003, "Two", {1004}).group(1004, "Bg");
    // The clip data holds a zero byte, so its length 3 is passed explicitly; a plain literal would
    // end after the first byte.
    f.audioClip(1005, "Beep", std::string("\x01\x00\x03", 3)).videoClip(1006, "Film", "MOVIE");
    return f;
}

// The stack's own save() writes no end marker, so the result can be compared directly with the
// bytes of a fixture. A failed save is reported but does not stop the test, and whatever was
// written is still returned.
std::vector<uint8_t> saved(CXStack &stack) {
    WrittenBytes out;
    EXPECT_EQ(stack.save(&out.stream), 0);
    return out.bytes();
}

// Loads a main stack and its substacks, as the file reader does; a whole
// fixture gets the end marker that follows the last record.
int loadAll(CXStack &stack, const StackFixture &f, const char *version = "2.3", size_t n = SIZE_MAX) {
    // The marker goes on a copy, which leaves the caller's fixture as the expected output of a
    // later save. With an explicit n no marker is added, so a cut record stays cut.
    StackFixture marked = f;
    if (n == SIZE_MAX) marked.u8(0);
    CXStream *s = fixtureStream(marked, n);
    uint8_t tag = 0;
    // load() takes the tag as an argument and so needs it read beforehand, and loadSubstacks()
    // continues where load() stopped in the same stream. Each step runs only while the status is
    // 0, and the stream is closed on every path.
    int status = streamReadUint8(tag, s);
    if (status == 0) status = stack.load(s, version, tag);
    if (status == 0) status = stack.loadSubstacks(s, version);
    osStreamClose(s);
    return status;
}

bool contains(const std::vector<uint8_t> &bytes, const std::string &text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

}  // namespace

TEST(StackRecord, LoadsTablesAndObjects) {
    // This test reads by hand instead of through loadAll(), because it has to look at the stream
    // between load() and the reading of substacks.
    StackFixture f = fullStack();
    f.u8(0);
    CXStream *s = fixtureStream(f);
    uint8_t tag = 0;
    ASSERT_EQ(streamReadUint8(tag, s), 0);
    CXStack stack;
    ASSERT_EQ(stack.load(s, "2.3", tag), 0);
    // The end marker is left for the file reader.
    uint8_t next = 9;
    // The variable starts at 9, so a 0 can only come from the stream. It shows that load() stopped
    // at the marker without consuming it.
    EXPECT_EQ(streamReadUint8(next, s), 0);
    EXPECT_EQ(next, 0);
    osStreamClose(s);

    EXPECT_EQ(stack.getName(), "Main");
    EXPECT_EQ(stack.getScript(), SCRIPT);
    EXPECT_EQ(stack.getIcon(), 1004u);
    EXPECT_EQ(stack.getLabel(), "Main Window");
    EXPECT_EQ(stack.getDecorations(), 0x1f);
    EXPECT_EQ(stack.getMinWidth(), 40);
    EXPECT_EQ(stack.getMaxHeight(), 600);
    EXPECT_EQ(stack.getExternalsText(), "ext1");
    ASSERT_EQ(stack.getFonts().size(), 2u);
    EXPECT_EQ(stack.getFonts()[1].name, "Courier");
    EXPECT_EQ(stack.getFonts()[1].size, 14);
    // The entry was stored as "Other", so stack file names are matched without regard to case.
    ASSERT_NE(stack.findStackFile("OTHER"), nullptr);
    EXPECT_EQ(*stack.findStackFile("OTHER"), "/tmp/other.cx");
    EXPECT_EQ(stack.getMenubar(), "Menu Bar");
    EXPECT_TRUE(stack.isUnlocked());

    // The first card of the record becomes the current one.
    ASSERT_NE(stack.getCurrentCard(), nullptr);
    EXPECT_EQ(stack.getCurrentCard()->getName(), "One");
    EXPECT_EQ(stack.getCurrentCard()->getOwner(), &stack);
    EXPECT_EQ(stack.getCardById(1003)->getName(), "Two");
    EXPECT_EQ(stack.getControlById(CT_GROUP, 1004)->getName(), "Bg");
    EXPECT_EQ(stack.getClipById(CT_AUDIO_CLIP, 1005)->getName(), "Beep");
    EXPECT_EQ(stack.getClipByName(CT_VIDEO_CLIP, "Film")->getId(), 1006u);
    // The stored counter 1010 is already above the highest object id 1006, so it is used as it is
    // and the next id is 1011.
    EXPECT_EQ(stack.newId(), 1011u);
}

TEST(StackRecord, RoundTripsByteForByte) {
    StackFixture f = fullStack();
    CXStack stack;
    ASSERT_EQ(loadAll(stack, f), 0);
    EXPECT_EQ(saved(stack), f.bytes);
}

TEST(StackRecord, SubstacksFollowTheMainStack) {
    StackFixture f;
    // Ids need to be unique only within one stack: the main stack and its first substack both have
    // a card 1002, and each must keep its own.
    f.plainStack(1002, "Main").card(1002, "Main card");
    f.plainStack(1002, "Sub one").card(1002, "Sub card");
    f.plainStack(1003, "Sub two");
    CXStack main;
    ASSERT_EQ(loadAll(main, f), 0);
    ASSERT_NE(main.findSubstack("sub two"), nullptr);
    EXPECT_EQ(main.findSubstack("Sub two")->getOwner(), &main);
    // A substack can be asked for by name in any case or by its number as text, counted from 1 in
    // record order.
    EXPECT_EQ(main.findSubstack("1")->getCurrentCard()->getName(), "Sub card");
    EXPECT_EQ(saved(main), f.bytes);
}

TEST(StackRecord, IdCounterIsRaisedAboveStoredIds) {
    // The counter says 1001 but a card and a clip carry higher ids; new ids
    // must not repeat them.
    StackFixture f;
    // The counter has to pass the highest id of cards and clips together, here 7000 rather than
    // 5000, which makes the next id 7001.
    f.plainStack(1001, "Main").card(5000, "C").audioClip(7000, "A", "");
    CXStack stack;
    ASSERT_EQ(loadAll(stack, f), 0);
    EXPECT_EQ(stack.newId(), 7001u);
}

TEST(StackRecord, OlderVersionsStoreFewerFields) {
    // The bits 0x160 are expected to survive only in version 2.3. The older versions drop them,
    // and 1.0 also drops the label and decorations bits because it stores neither field.
    const uint32_t flags = SF_VISIBLE | SF_RESIZABLE | SF_HAS_LABEL | SF_HAS_DECORATIONS | 0x160;
    struct Case {
        const char *version;
        bool labelStored, fontsStored;
        // A stored maximum of 1280 by 1024 is read as no limit, 65535 each way, in the 1.0 and 2.3
        // cases. The 1.3 case keeps 1280 by 1000, so the width alone does not trigger the change.
        uint16_t maxW, maxH, expectW, expectH;
        uint32_t expectFlags;
    } cases[] = {
        {"1.0", false, false, 1280, 1024, 65535, 65535, SF_VISIBLE | SF_RESIZABLE},
        {"1.3", true, false, 1280, 1000, 1280, 1000, SF_VISIBLE | SF_RESIZABLE | SF_HAS_LABEL | SF_HAS_DECORATIONS},
        {"2.2", true, true, 640, 480, 640, 480, SF_VISIBLE | SF_RESIZABLE | SF_HAS_LABEL | SF_HAS_DECORATIONS},
        {"2.3", true, true, 1280, 1024, 65535, 65535, flags},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        StackFixture f;
        f.u8(3).object(1001, "Old", flags).none().none().u32(0);
        // The label and the decorations are left out together. The flags above still announce them
        // for 1.0, so the reader has to go by the version and not by the flags alone.
        if (c.labelStored) f.str("Label").u16(3);
        f.u16(32).u16(32).u16(c.maxW).u16(c.maxH).none();
        // Before the font table existed in the record, the first card follows directly after the
        // externals; a reader expecting a count there would take the card's bytes for it.
        if (c.fontsStored) f.u16(1).u16(10).u16(0).str("Times");
        f.card(1002, "C");
        CXStack stack;
        ASSERT_EQ(loadAll(stack, f, c.version), 0);
        EXPECT_EQ(stack.getFlags(), c.expectFlags);
        EXPECT_EQ(stack.getLabel(), c.labelStored ? "Label" : "");
        EXPECT_EQ(stack.getFonts().size(), c.fontsStored ? 1u : 0u);
        EXPECT_EQ(stack.getMaxWidth(), c.expectW);
        EXPECT_EQ(stack.getMaxHeight(), c.expectH);
        EXPECT_EQ(stack.getCurrentCard()->getName(), "C");
    }
}

TEST(StackRecord, ProtectedStackRoundTrips) {
    CXStack main;
    main.setName("Secret stack");
    // Setting a password is what turns the saved record into a protected one. The stack stays
    // unlocked afterwards, while its loaded copy below starts locked.
    ASSERT_TRUE(main.setPassword("open sesame"));
    main.addCard(new CXCard);
    main.getCurrentCard()->setName("Hidden card");
    CXStack *sub = new CXStack;
    sub->setName("Plain substack");
    main.addSubstack(sub);
    const std::vector<uint8_t> bytes = saved(main);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], STACK_PROTECTED_TAG);
    // Strings of the stack, its cards and of a tag 3 substack are scrambled.
    EXPECT_FALSE(contains(bytes, "Secret stack"));
    EXPECT_FALSE(contains(bytes, "Hidden card"));
    EXPECT_FALSE(contains(bytes, "Plain substack"));
    // The key is shared state that applies while a protected family is saved or loaded. If it
    // stayed set, strings of the next plain stack would be scrambled too.
    EXPECT_EQ(stringScrambleKey, nullptr);

    StackFixture f;
    f.bytes = bytes;
    CXStack back;
    ASSERT_EQ(loadAll(back, f), 0);
    EXPECT_EQ(stringScrambleKey, nullptr);
    EXPECT_EQ(back.getName(), "Secret stack");
    EXPECT_EQ(back.getCurrentCard()->getName(), "Hidden card");
    ASSERT_NE(back.getSubstacks(), nullptr);
    EXPECT_EQ(back.getSubstacks()->getName(), "Plain substack");
    EXPECT_EQ(back.getPasswordDigest(), main.getPasswordDigest());
    EXPECT_EQ(back.getSalt(), stackSaltText);
    // The digest belongs to the main stack alone. The substack has none and so is unlocked,
    // although its strings were scrambled along with the family.
    EXPECT_FALSE(back.isUnlocked());
    EXPECT_TRUE(back.getSubstacks()->isUnlocked());
    // Saving works while the stack is still locked and gives the same bytes, so the stored form
    // does not depend on the lock state.
    EXPECT_EQ(saved(back), bytes);
    EXPECT_FALSE(back.unlock("wrong"));
    EXPECT_TRUE(back.unlock("open sesame"));
}

TEST(StackRecord, NineCharacterSaltHasAStoredForm) {
    const std::string digest = "abcdefgh";
    struct Case {
        std::string salt;
        std::string stored;
    } cases[] = {
        {"saltsalt", "saltsalt"},
        {"ninechars", ""}, // hidden under the fixed key, with "0" after it
    };
    // The result is released with std::free, so it must come from malloc. The text is copied out
    // by its count of nine, and the appended "0" makes the stored form ten characters.
    char *hidden = scrambleString(CXTextSpan("ninechars", 9), stackSaltKey);
    cases[1].stored = std::string(hidden, 9) + "0";
    std::free(hidden);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.salt);
        StackFixture f;
        f.u8(22).raw(c.stored.data(), c.stored.size()).str(digest);
        // The digest is written before the key is set, because the reader needs it in plain form
        // to unscramble what follows. The key points into digest, which therefore has to outlive
        // the fixture.
        f.key = digest.c_str();
        f.object(1002, "P", SF_VISIBLE | SF_RESIZABLE).plainTables().card(1002, "C");
        CXStack stack;
        ASSERT_EQ(loadAll(stack, f), 0);
        EXPECT_EQ(stack.getSalt(), c.salt);
        EXPECT_EQ(stack.getCurrentCard()->getName(), "C");
        EXPECT_EQ(saved(stack), f.bytes);
    }
}

TEST(StackRecord, EveryTruncationFailsCleanly) {
    // A protected main stack with a substack: every cut short of the whole
    // record fails with the key restored, and never crashes.
    CXStack main;
    // The family holds a card, a clip and a substack with its own card, so the cuts fall in
    // several kinds of record and in both load() and loadSubstacks().
    main.setName("M");
    ASSERT_TRUE(main.setPassword("pw"));
    main.addCard(new CXCard);
    main.addAudioClip(new CXAudioClip);
    CXStack *sub = new CXStack;
    sub->addCard(new CXCard);
    main.addSubstack(sub);
    StackFixture f;
    f.bytes = saved(main);
    // The first cut leaves just the tag and the last one lacks a single byte. A cut exactly
    // between two records must fail as well, since neither another tag nor the end marker follows
    // it.
    for (size_t n = 1; n < f.size(); ++n) {
        // Each cut gets a new stack, so the objects read before the failure are also destroyed
        // once per round.
        CXStack stack;
        EXPECT_NE(loadAll(stack, f, "2.3", n), 0) << "cut at " << n;
        EXPECT_EQ(stringScrambleKey, nullptr) << "cut at " << n;
    }
}

TEST(StackRecord, CountsAndLengthsBeyondTheDataAreRefused) {
    struct Case {
        const char *what;
        StackFixture f;
    } cases[] = {
        {"font count", StackFixture()},
        {"clip size", StackFixture()},
        {"movie size", StackFixture()},
        {"salt length", StackFixture()},
    };
    // The count promises 60000 fonts but one entry follows. Without SF_RESIZABLE the record has no
    // size limits, so the externals and the font count come straight after the icon.
    cases[0].f.u8(3).object(1001, "S", SF_VISIBLE).none().none().u32(0).none().u16(60000).u16(10).u16(0).str("x");
    // The size is close to the top of 32 bits: adding 16 to 0xfffffff0 gives 0, so a check that
    // adds to it before comparing could let it pass.
    cases[1].f.plainStack(1001, "S").u8(20).object(1002, "A", 0).u32(0xfffffff0).u16(0);
    // The movie claims 100 bytes while only four and the end marker are left.
    cases[2].f.plainStack(1001, "S").u8(21).object(1002, "V", 0).u32(100).u32(0);
    cases[3].f.u8(22).u16(0xffff).u8('s');
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXStack stack;
        EXPECT_EQ(loadAll(stack, c.f), IO_EOF);
    }
}

TEST(StackRecord, ClipsMadeElsewhereStoreTheOptionalFieldsTheirFlagsAnnounce) {
    // Clips not made by the record reader, with every optional field
    // announced: the record holds the default values, so a substack after
    // them still reads.
    CXStack main;
    main.setName("M");
    main.addCard(new CXCard);
    auto *sound = new CXAudioClip;
    sound->setFlag(true, 0x4000);  // loudness
    main.addAudioClip(sound);
    auto *movie = new CXVideoClip;
    movie->setFlag(true, 0x4000 | 0x8000);  // frame rate, scale
    main.addVideoClip(movie);
    CXStack *sub = new CXStack;
    sub->setName("Sub");
    sub->addCard(new CXCard);
    main.addSubstack(sub);
    StackFixture f;
    f.bytes = saved(main);
    CXStack loaded;
    ASSERT_EQ(loadAll(loaded, f), 0);
    ASSERT_NE(loaded.getSubstacks(), nullptr);
    EXPECT_EQ(loaded.getSubstacks()->getName(), "Sub");
    // Saving must not change the source, as main is saved a second time here, and the loaded copy
    // must give the same bytes again.
    EXPECT_EQ(saved(loaded), saved(main));
}

TEST(StackRecord, MagnifierAndPaletteRecordsLoad) {
    struct Case {
        uint8_t tag;
        ChunkType type;
    } cases[] = {
        {16, CT_MAGNIFY},
        {17, CT_COLOR_PALETTE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.tag));
        StackFixture f;
        // Flags of 0 announce no optional fields, so these records end with the common object
        // part.
        f.plainStack(1001, "S").card(1002, "C").u8(c.tag).object(1003, "X", 0);
        CXStack stack;
        ASSERT_EQ(loadAll(stack, f), 0);
        ASSERT_NE(stack.getControls(), nullptr);
        // The type of the control can come only from the record tag, since the two records are
        // otherwise identical.
        EXPECT_EQ(stack.getControls()->getType(), c.type);
        EXPECT_EQ(stack.getControls()->getName(), "X");
    }
}

TEST(StackRecord, MutatedRecordsLoadOrFailCleanly) {
    // Single-byte changes of a valid protected family: whatever a load
    // makes of them, the key is restored and a stack that loaded saves.
    CXStack main;
    main.setName("M");
    ASSERT_TRUE(main.setPassword("pw"));
    main.setStackFiles("A,a.cx");
    main.findOrAddFont("Times", 12, 0);
    main.addCard(new CXCard);
    main.appendControl(new CXGroup);
    main.addVideoClip(new CXVideoClip);
    main.addSubstack(new CXStack);
    StackFixture original;
    original.bytes = saved(main);
    // The seed is fixed, so each run repeats the same mutations and a failing round number can be
    // reproduced. The unsigned arithmetic in the generator wraps by definition.
    uint32_t seed = 12345;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
    testing::internal::CaptureStderr(); // refusals of mutated tags
    for (int round = 0; round < 3000; ++round) {
        StackFixture f = original;
        // The lowest bits of such a generator repeat after a few steps, so position and value are
        // taken from higher ones. A round may happen to write the value already there, which
        // leaves a valid record.
        f.bytes[(next() >> 8) % f.size()] = uint8_t(next() >> 16);
        CXStack stack;
        const int status = loadAll(stack, f);
        EXPECT_EQ(stringScrambleKey, nullptr);
        // Only the success of the save is checked. The bytes are not compared, because a mutated
        // record that loads may be written back in another form.
        if (status == 0) {
            WrittenBytes out;
            EXPECT_EQ(stack.save(&out.stream), 0) << "round " << round;
        }
    }
    // This ends the capture and drops the text; without it later messages would stay hidden.
    testing::internal::GetCapturedStderr();
}

TEST(StackRecord, HeaderStateFollowsDigestAndCharset) {
    struct Case {
        const char *what;
        uint8_t tag;
        const char *digest; // none when null
        bool macFile;
        bool unlocked;
    } cases[] = {
        {"plain", 3, nullptr, false, true},
        {"plain record with a digest", 3, "abcdefgh", false, false},
        {"protected", 22, "abcdefgh", true, false},
        // Without a digest nothing could ever unlock it.
        {"protected without digest", 22, nullptr, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StackFixture f;
        f.u8(c.tag);
        // A protected record has salt and digest before the object part, so the key is known
        // before the first scrambled string. A plain record has its digest after the object part.
        if (c.tag == 22) {
            f.none();
            if (c.digest) f.str(c.digest); else f.none();
            // Without a digest the key is null and the fixture writes the strings plain, which is
            // also how the reader must take them.
            f.key = c.digest;
        }
        f.object(1001, "S", SF_VISIBLE);
        if (c.tag == 3) {
            f.none();
            if (c.digest) f.str(c.digest); else f.none();
        }
        f.u32(0).none().u16(0);
        macCharsetInput = c.macFile;
        CXStack stack;
        const int status = loadAll(stack, f);
        // The global is put back before the assertion, because a failing ASSERT leaves the test at
        // once and would pass the setting on to later tests.
        macCharsetInput = false;
        ASSERT_EQ(status, 0);
        EXPECT_EQ(stack.getName(), "S");
        EXPECT_EQ(stack.isUnlocked(), c.unlocked);
        EXPECT_EQ(stack.getStateBit(SS_MAC_CHARSET), c.macFile);
        EXPECT_EQ(stack.getPasswordDigest(), c.digest ? c.digest : "");
    }
}
