// The stack record of stack files: its header (with the salt and digest of
// a password-protected stack), its tables, the objects that follow it and
// the substacks after a main stack.
//
// Stack record (big-endian; string: 2-byte length counting the NUL, 0 none):
//   tag 3:  object record, salt string, digest string (both none)
//   tag 22: salt string, digest string (read under the key in force), then
//           the object record and everything after it under the digest
//   icon 4
//   [version > 1.0, flags & 0x2000000] label string
//   [version > 1.0, flags & 0x200000]  decorations 2
//   [flags & 0x1000000] min width 2, min height 2, max width 2, max height 2
//   externals string
//   [version > 1.3] font count 2, then per font: size 2, style 2, name string
//   [flags & 0x80000000] stackFiles string   [flags & 0x20000] menubar string
//   custom property sets (tag 24 records)
//   objects: 4 card, 5 group, 10 field, 15 scrollbar, 18 graphic, 19 EPS, 20 audio clip, 21 video clip, 23 player (each with its
//   tag); any other tag ends the record and is left in the stream.
#include "CXStack.h"

#include "CXAudioClip.h"
#include "CXCard.h"
#include "CXButton.h"
#include "CXEPS.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXGraphic.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXMagnifier.h"
#include "CXPalette.h"
#include "CXPlayer.h"
#include "CXScrambler.h"
#include "CXScrollbar.h"
#include "CXStream.h"
#include "CXVideoClip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

const char *const stackSaltText = "Cx!s4lt7";
const char *const stackSaltKey = "cvnxSALT";

namespace {

constexpr uint8_t CARD_TAG = 4;
constexpr uint8_t GROUP_TAG = 5;
constexpr uint8_t IMAGE_TAG = 14;
constexpr uint8_t GRAPHIC_TAG = 18;
constexpr uint8_t MAGNIFIER_TAG = 16;
constexpr uint8_t PALETTE_TAG = 17;
constexpr uint8_t SCROLLBAR_TAG = 15;
constexpr uint8_t AUDIO_CLIP_TAG = 20;
constexpr uint8_t VIDEO_CLIP_TAG = 21;
constexpr uint8_t EPS_TAG = 19;
constexpr uint8_t PLAYER_TAG = 23;
// A salt of this length is stored scrambled and followed by one character.
constexpr size_t HIDDEN_SALT_LENGTH = 9;
constexpr char HIDDEN_SALT_MARK = '0';
// A stored maximum size of exactly this meant "no limit".
constexpr uint16_t OLD_MAX_WIDTH = 1280;
constexpr uint16_t OLD_MAX_HEIGHT = 1024;
// Smallest stored font entry: size, style and an empty name length.
constexpr uint32_t FONT_ENTRY_MIN = 6;

int compareVersion(const char *version, const char *other) {
    return std::strncmp(version ? version : "2.3", other, 3);
}

const char *keyOf(const std::string &digest) { return digest.empty() ? nullptr : digest.c_str(); }

// A string into text (none reads as empty).
StreamStatus readText(std::string &text, CXStream *stream) {
    char *buffer = nullptr;
    StreamStatus status = streamReadString(buffer, stream, 2);
    if (status == IO_NORMAL) text.assign(buffer ? buffer : "");
    std::free(buffer);
    return status;
}

StreamStatus writeText(const std::string &text, CXStream *stream) {
    return streamWriteString(text.empty() ? nullptr : text.c_str(), stream, 2);
}

// A string whose bytes may include NULs (a scrambled salt): read by its
// length, descrambled under the key in force, never converted.
StreamStatus readCountedText(std::string &text, CXStream *stream) {
    text.clear();
    uint16_t length = 0;
    StreamStatus status = streamReadUint16(length, stream);
    if (status != IO_NORMAL || length == 0) return status;
    uint32_t remaining = 0;
    if (osStreamRemaining(stream, remaining) && length > remaining) return IO_EOF;
    std::string raw(length, '\0');
    uint32_t count = length;
    status = streamRead(&raw[0], 1, count, stream);
    if (status == IO_NORMAL && count != length) status = IO_EOF;
    if (status != IO_NORMAL) return status;
    if (stringScrambleKey) descrambleWithKey(&raw[0], stringScrambleKey, length);
    raw.resize(length - 1u);
    text = std::move(raw);
    return IO_NORMAL;
}

StreamStatus writeCountedText(const std::string &text, CXStream *stream) {
    if (text.empty()) return streamWriteUint16(0, stream);
    if (text.size() >= STREAM_STRING_MAX_2) return IO_ERROR;
    const uint32_t length = uint32_t(text.size()) + 1;
    StreamStatus status = streamWriteUint16(uint16_t(length), stream);
    if (status != IO_NORMAL) return status;
    if (!stringScrambleKey) return streamWrite(text.c_str(), 1, length, stream);
    char *scrambled = scrambleString(CXTextSpan(text.data(), uint32_t(text.size())), stringScrambleKey);
    if (!scrambled) return IO_ERROR;
    status = streamWrite(scrambled, 1, length, stream);
    std::free(scrambled);
    return status;
}

// The salt as stored: a 9-character salt is hidden under the fixed key.
std::string storedSalt(const std::string &salt) {
    if (salt.size() != HIDDEN_SALT_LENGTH) return salt;
    char *hidden = scrambleString(CXTextSpan(salt.data(), uint32_t(salt.size())), stackSaltKey);
    if (!hidden) return salt;
    std::string out(hidden, salt.size());
    std::free(hidden);
    out += HIDDEN_SALT_MARK;
    return out;
}

void recoverSalt(std::string &salt) {
    if (salt.size() != HIDDEN_SALT_LENGTH + 1) return;
    salt.resize(HIDDEN_SALT_LENGTH);
    descrambleBuffer(&salt[0], stackSaltKey, uint32_t(HIDDEN_SALT_LENGTH));
}

// The salt and the digest of a protected record: bytes, never Mac text.
int readProtectionTexts(std::string &salt, std::string &digest, CXStream *stream) {
    CXScopedGlobal<bool> plainBytes(macCharsetInput, false);
    int status = readCountedText(salt, stream);
    if (status == 0) status = readCountedText(digest, stream);
    return status;
}

// The highest id of the object and, for a group, of its children.
uint32_t highestIdIn(CXObject *object) {
    uint32_t top = object->getId();
    auto *group = object->getType() == CT_GROUP ? dynamic_cast<CXGroup *>(object) : nullptr;
    if (group)
        for (CXControl *child : ringOf(group->getControls())) top = std::max(top, highestIdIn(child));
    return top;
}

// The highest id of the ring's elements (controls with their children).
template <typename T>
uint32_t highestId(T *ring) {
    uint32_t top = 0;
    for (T *e : ringOf(ring)) top = std::max(top, highestIdIn(e));
    return top;
}

}  // namespace

// --- Reading

// The readers and the writer of a record keep the scramble key, so that
// however the record ends it is put back and never points into a stack that
// is deleted after a failed load.
int CXStack::load(CXStream *stream, const char *version, uint8_t tag) {
    CXScopedGlobal<const char *> keepKey(stringScrambleKey);
    int status = loadHeader(stream, version, tag);
    if (status == 0) status = loadTables(stream, version);
    if (status == 0) status = loadObjects(stream, version);
    if (status == 0) raiseIdCounter();
    return status;
}

int CXStack::loadHeader(CXStream *stream, const char *version, uint8_t tag) {
    int status = IO_NORMAL;
    if (tag == STACK_PROTECTED_TAG) {
        status = readProtectionTexts(salt, digest, stream);
        if (status != 0) return status;
        stringScrambleKey = keyOf(digest);
        status = loadObjectRecord(stream, version);
    } else if (tag == STACK_TAG) {
        status = loadObjectRecord(stream, version);
        if (status == 0) status = readCountedText(salt, stream);
        if (status == 0) status = readCountedText(digest, stream);
    } else {
        return IO_ERROR;
    }
    if (status != 0) return status;
    // A protected record without a digest could never be unlocked: only a
    // digest locks a stack.
    setState(digest.empty(), SS_UNLOCKED);
    if (macCharsetInput) state |= SS_MAC_CHARSET;
    recoverSalt(salt);
    return IO_NORMAL;
}

int CXStack::loadTables(CXStream *stream, const char *version) {
    int status = streamReadUint32(icon, stream);
    if (status != 0) return status;
    if (compareVersion(version, "1.0") > 0) {
        if (flags & SF_HAS_LABEL) status = readText(label, stream);
        if (status == 0 && (flags & SF_HAS_DECORATIONS)) status = streamReadUint16(decorations, stream);
    } else {
        flags &= ~(SF_HAS_LABEL | SF_HAS_DECORATIONS);
    }
    if (compareVersion(version, "2.3") < 0) flags &= ~SF_OLD_FILE_BITS;
    if (status == 0 && (flags & SF_RESIZABLE)) {
        status = streamReadUint16(minWidth, stream);
        if (status == 0) status = streamReadUint16(minHeight, stream);
        if (status == 0) status = streamReadUint16(maxWidth, stream);
        if (status == 0) status = streamReadUint16(maxHeight, stream);
        if (status == 0 && maxWidth == OLD_MAX_WIDTH && maxHeight == OLD_MAX_HEIGHT) maxWidth = maxHeight = 65535;
    }
    if (status == 0) status = readText(externalsText, stream);
    if (status == 0 && compareVersion(version, "1.3") > 0) {
        uint16_t count = 0;
        status = streamReadUint16(count, stream);
        uint32_t remaining = 0;
        if (status == 0 && osStreamRemaining(stream, remaining) && uint64_t(count) * FONT_ENTRY_MIN > remaining)
            status = IO_EOF;
        fonts.clear();
        for (uint16_t i = 0; i < count && status == 0; ++i) {
            CXFontEntry entry;
            status = streamReadUint16(entry.size, stream);
            if (status == 0) status = streamReadUint16(entry.style, stream);
            if (status == 0) status = readText(entry.name, stream);
            if (status == 0) fonts.push_back(std::move(entry));
        }
    }
    if (status == 0 && (flags & SF_HAS_STACK_FILES)) {
        std::string text;
        status = readText(text, stream);
        if (status == 0) setStackFiles(CXTextSpan(text.data(), uint32_t(text.size())));
    }
    if (status == 0 && (flags & SF_HAS_MENUBAR)) status = readText(menubar, stream);
    if (status == 0) status = loadCustomPropertySets(stream);
    return status;
}

int CXStack::loadObjects(CXStream *stream, const char *version) {
    for (;;) {
        uint8_t tag = 0;
        int status = streamReadUint8(tag, stream);
        if (status != 0) return status;
        // Each object is held here until its whole record has been read.
        auto loadInto = [&](auto control) {
            control->setOwner(this);
            if (int s = control->load(stream, version)) return s;
            listAppend(controls, static_cast<CXObject *>(control.release()));
            return 0;
        };
        if (tag == CARD_TAG) {
            auto card = std::make_unique<CXCard>();
            card->setOwner(this);
            if ((status = card->load(stream, version)) != 0) return status;
            if (!currentCard) currentCard = card.get();
            listAppend(cards, card.release());
        } else if (tag == GROUP_TAG) {
            if ((status = loadInto(std::make_unique<CXGroup>())) != 0) return status;
        } else if (tag == IMAGE_TAG) {
            if ((status = loadInto(std::make_unique<CXImage>())) != 0) return status;
        } else if (tag == GRAPHIC_TAG) {
            if ((status = loadInto(std::make_unique<CXGraphic>())) != 0) return status;
        } else if (tag == MAGNIFIER_TAG) {
            if ((status = loadInto(std::make_unique<CXMagnify>())) != 0) return status;
        } else if (tag == PALETTE_TAG) {
            if ((status = loadInto(std::make_unique<CXColors>())) != 0) return status;
        } else if (tag == TAG_FIELD) {
            if ((status = loadInto(std::make_unique<CXField>())) != 0) return status;
        } else if (tag == TAG_BUTTON) {
            if ((status = loadInto(std::make_unique<CXButton>())) != 0) return status;
        } else if (tag == SCROLLBAR_TAG) {
            if ((status = loadInto(std::make_unique<CXScrollbar>())) != 0) return status;
        } else if (tag == EPS_TAG) {
            if ((status = loadInto(std::make_unique<CXEPS>())) != 0) return status;
        } else if (tag == PLAYER_TAG) {
            if ((status = loadInto(std::make_unique<CXPlayer>())) != 0) return status;
        } else if (tag == AUDIO_CLIP_TAG) {
            auto clip = std::make_unique<CXAudioClip>();
            clip->setOwner(this);
            if ((status = clip->load(stream, version)) != 0) return status;
            listAppend(audioClips, static_cast<CXObject *>(clip.release()));
        } else if (tag == VIDEO_CLIP_TAG) {
            auto clip = std::make_unique<CXVideoClip>();
            clip->setOwner(this);
            if ((status = clip->load(stream, version)) != 0) return status;
            listAppend(videoClips, static_cast<CXObject *>(clip.release()));
        } else {
            return osStreamSkip(stream, -1);
        }
    }
}

void CXStack::raiseIdCounter() {
    uint32_t top = highestId(cards);
    uint32_t v = highestId(controls);
    if (v > top) top = v;
    v = highestId(audioClips);
    if (v > top) top = v;
    v = highestId(videoClips);
    if (v > top) top = v;
    if (id < top) id = top;
}

int CXStack::loadSubstacks(CXStream *stream, const char *version) {
    CXScopedGlobal<const char *> keepKey(stringScrambleKey);
    if (compareVersion(version, "1.0") > 0) stringScrambleKey = keyOf(digest);
    for (;;) {
        uint8_t tag = 0;
        int status = streamReadUint8(tag, stream);
        if (status != 0) return status;
        if (tag != STACK_TAG && tag != STACK_PROTECTED_TAG) return osStreamSkip(stream, -1);
        auto stack = std::make_unique<CXStack>();
        stack->setOwner(this);
        if ((status = stack->load(stream, version, tag)) != 0) return status;
        listAppend(substacks, stack.release());
    }
}

// --- Writing

int CXStack::save(CXStream *stream) {
    CXScopedGlobal<const char *> keepKey(stringScrambleKey);
    int status = 0;
    if (!digest.empty()) {
        status = streamWriteUint8(STACK_PROTECTED_TAG, stream);
        if (status == 0) status = writeCountedText(storedSalt(salt), stream);
        if (status == 0) status = writeCountedText(digest, stream);
        stringScrambleKey = keyOf(digest);
        if (status == 0) status = saveObjectRecord(stream);
    } else {
        status = streamWriteUint8(STACK_TAG, stream);
        if (status == 0) status = saveObjectRecord(stream);
        if (status == 0) status = streamWriteUint16(0, stream);
        if (status == 0) status = streamWriteUint16(0, stream);
    }
    if (status == 0) status = saveTables(stream);
    if (status == 0) status = saveObjects(stream);
    return status;
}

int CXStack::saveTables(CXStream *stream) {
    int status = streamWriteUint32(icon, stream);
    if (status == 0 && (flags & SF_HAS_LABEL)) status = writeText(label, stream);
    if (status == 0 && (flags & SF_HAS_DECORATIONS)) status = streamWriteUint16(decorations, stream);
    if (status == 0 && (flags & SF_RESIZABLE)) {
        status = streamWriteUint16(minWidth, stream);
        if (status == 0) status = streamWriteUint16(minHeight, stream);
        if (status == 0) status = streamWriteUint16(maxWidth, stream);
        if (status == 0) status = streamWriteUint16(maxHeight, stream);
    }
    if (status == 0) status = writeText(externalsText, stream);
    if (status == 0) status = streamWriteUint16(uint16_t(fonts.size()), stream);
    for (size_t i = 0; i < fonts.size() && status == 0; ++i) {
        status = streamWriteUint16(fonts[i].size, stream);
        if (status == 0) status = streamWriteUint16(fonts[i].style, stream);
        if (status == 0) status = writeText(fonts[i].name, stream);
    }
    if (status == 0 && (flags & SF_HAS_STACK_FILES)) status = writeText(getStackFilesText(), stream);
    if (status == 0 && (flags & SF_HAS_MENUBAR)) status = writeText(menubar, stream);
    if (status == 0) status = saveCustomPropertySets(stream);
    return status;
}

namespace {

template <typename T, typename F>
int saveRing(T *ring, F saveOne) {
    for (T *e : ringOf(ring))
        if (int status = saveOne(e)) return status;
    return 0;
}

}  // namespace

int CXStack::saveObjects(CXStream *stream) {
    int status = saveRing(cards, [stream](CXCard *c) { return c->save(stream); });
    if (status == 0) status = saveRing(controls, [stream](CXObject *c) { return static_cast<CXControl *>(c)->save(stream); });
    if (status == 0) status = saveRing(audioClips, [stream](CXObject *c) { return static_cast<CXAudioClip *>(c)->save(stream); });
    if (status == 0) status = saveRing(videoClips, [stream](CXObject *c) { return static_cast<CXVideoClip *>(c)->save(stream); });
    if (status == 0) status = saveRing(substacks, [stream](CXStack *s) { return s->save(stream); });
    return status;
}
