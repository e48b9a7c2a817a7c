// The video clip: its record, file import, temporary file for the player,
// clipboard operations and properties.
//
// Record (tag 21, big-endian): object record, size 4, size movie bytes,
// [flags & 0x4000] frameRate 2, [flags & 0x8000] scale 4 (fixed point),
// custom property sets (tag-24 records).
#include "CXVideoClip.h"

#include "CXClipBytes.h"
#include "CXClipStore.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXOsFiles.h"
#include "CXPropertyTable.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXTextConv.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t VIDEO_CLIP_TAG = 21;
constexpr uint16_t EE_NOT_BOOLEAN = 318;
constexpr uint16_t EE_NOT_NUMBER = 320;

}  // namespace

// The raw scale integer travels with the scale, so a copy whose scale is left alone saves the same
// four bytes as its original.
CXVideoClip::CXVideoClip(const CXVideoClip &other)
    : CXObject(other), scale(other.scale), frameRate(other.frameRate), bytes(other.bytes),
      storedScale(other.storedScale) {}

// --- The record

int CXVideoClip::load(CXStream *stream, const char *version) {
    // The object record has to come first: it brings in the flag word, and the two flag tests
    // below decide from it which optional fields the stream holds. A wrong decision would read
    // every later field from the wrong place.
    if (int s = loadObjectRecord(stream, version)) return s;
    if (StreamStatus s = clipReadBytes(bytes, stream)) return s;
    if (flags & VF_FRAME_RATE) {
        if (StreamStatus s = streamReadUint16(frameRate, stream)) return s;
    }
    if (flags & VF_SCALE) {
        int32_t fixed = 0;
        if (StreamStatus s = streamReadInt32(fixed, stream)) return s;
        scale = fixedToDouble(fixed);
        // The integer is kept beside the double so that save can write it back unchanged while the
        // scale still equals its decoded value.
        storedScale.read(fixed);
    }
    return loadCustomPropertySets(stream);
}

int CXVideoClip::save(CXStream *stream) {
    // The record has four bytes for the movie's size. A longer movie is refused before the tag
    // goes out, so nothing of a record that cannot be finished reaches the stream.
    if (bytes.size() > UINT32_MAX) return IO_ERROR;
    if (StreamStatus s = streamWriteUint8(VIDEO_CLIP_TAG, stream)) return s;
    if (int s = saveObjectRecord(stream)) return s;
    if (StreamStatus s = clipWriteBytes(bytes, stream)) return s;
    if (flags & VF_FRAME_RATE) {
        if (StreamStatus s = streamWriteUint16(frameRate, stream)) return s;
    }
    if (flags & VF_SCALE) {
        // storeFor decodes the integer that was read and compares it with the current scale. Equal
        // gives that integer back, anything else is encoded afresh; a scale changed and then set
        // back to the old value therefore saves as it was read.
        if (StreamStatus s = streamWriteInt32(storedScale.storeFor(scale, fixedToDouble, doubleToFixed), stream)) return s;
    }
    return saveCustomPropertySets(stream);
}

// --- Files

bool CXVideoClip::importFile(const char *path, CXStream *stream) {
    const uint32_t size = osStreamSize(stream);
    std::vector<uint8_t> movie(size);
    uint32_t count = size;
    // An empty file skips the read and imports as an empty movie. A short read counts as a failure
    // even with a normal status. The clip is touched only after this test, so a failed import
    // leaves its old name and movie in place.
    if (size && (osStreamRead(movie.data(), 1, count, stream) != IO_NORMAL || count != size)) return false;
    // "/films/intro.mov" gives the name "intro.mov"; a path without a slash is taken whole.
    const char *slash = std::strrchr(path, '/');
    name = slash ? slash + 1 : path;
    bytes = std::move(movie);
    return true;
}

std::string CXVideoClip::writeTempFile() const {
    if (bytes.empty()) return std::string();
    const char *made = osTempName();
    if (!made) return std::string();
    const std::string path = made;
    CXStream *stream = osStreamOpen(path.c_str(), "w");
    bool written = stream && osStreamWrite(bytes.data(), 1, uint32_t(bytes.size()), stream) == IO_NORMAL;
    // The stream is closed even after a failed write, and an error on closing also makes the file
    // unusable, since buffered bytes may fail only then.
    if (stream && osStreamClose(stream) != IO_NORMAL) written = false;
    // The file is the engine's own: it goes even where scripts may not
    // delete files.
    if (!written) {
        ::unlink(path.c_str());
        return std::string();
    }
    return path;
}

// --- Clipboard

bool CXVideoClip::cut(bool clear) {
    // The clipboard is tested before remove, so a clip with nowhere to go stays in its stack. It
    // is cleared only once the removal has succeeded, so a failed cut keeps the old contents. The
    // clipboard then receives this very object, not a copy.
    if (!clipboard || !remove()) return false;
    if (clear) clipboard->clear();
    clipboard->copyObject(this, getStackWindow());
    return true;
}

bool CXVideoClip::copy(bool clear) {
    if (!clipboard) return false;
    if (clear) clipboard->clear();
    // The clipboard is handed a fresh clip that nothing here keeps or deletes; this one stays in
    // its stack.
    clipboard->copyObject(new CXVideoClip(*this), getStackWindow());
    return true;
}

bool CXVideoClip::remove() {
    // The cast gives null both for a clip without an owner and for an owner that is not a stack,
    // so either makes remove, and cut with it, answer false.
    auto *stack = dynamic_cast<CXStack *>(owner);
    if (!stack) return false;
    stack->removeVideoClip(this);
    return true;
}

CXObject *CXVideoClip::paste() {
    if (!defaultStack) return nullptr;
    // Pasting adds a copy rather than this object, so the same clip can be pasted again. The owner
    // is what remove later looks at to find the stack.
    auto *copy = new CXVideoClip(*this);
    copy->setOwner(defaultStack);
    defaultStack->addVideoClip(copy);
    return copy;
}

// --- Properties

struct CXVideoClipProps {
    using Call = CXPropertyCall;

    static int getSize(CXVideoClip &v, Call &c) {
        // Script integers are signed 32-bit here, so a movie of more than 2147483647 bytes reports
        // that number instead of wrapping to a negative one.
        c.context.setInteger(int32_t(std::min<size_t>(v.bytes.size(), INT32_MAX)));
        return 1;
    }
    // The flag bit comes from the table row through the call, so this getter and the setter below
    // can serve any boolean row without knowing which property it is.
    static int getFlag(CXVideoClip &v, Call &c) { return putPropertyBoolean(c.context, v.getFlag(c.flag)); }
    static int setFlag(CXVideoClip &v, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, EE_NOT_BOOLEAN)) return 0;
        v.setFlag(value, c.flag);
        return 1;
    }
    static int getFrameRate(CXVideoClip &v, Call &c) {
        // Empty means that no rate was set. A rate of 0 is a different state: it has the flag bit
        // and reads as 0.
        if (!v.getFlag(VF_FRAME_RATE)) c.context.clear();
        else c.context.setInteger(v.frameRate);
        return 1;
    }
    static int setFrameRate(CXVideoClip &v, Call &c) {
        // The value may not be held as text yet, so it is converted before its length is looked
        // at.
        c.context.ensureText();
        if (c.context.text.length == 0) {
            // Clearing the bit is enough to unset the rate: the getter then answers empty and save
            // leaves the field out of the record.
            v.setFlag(false, VF_FRAME_RATE);
            return 1;
        }
        int32_t value = 0;
        // The upper limit is that of the record's two-byte field, which makes the narrowing below
        // lossless.
        if (!readPropertyInteger(c.context, 0, UINT16_MAX, EE_NOT_NUMBER, value)) return 0;
        v.frameRate = uint16_t(value);
        v.setFlag(true, VF_FRAME_RATE);
        return 1;
    }
    static int getScale(CXVideoClip &v, Call &c) {
        // No flag test is needed, as a clip without a stored scale holds 1.
        c.context.setNumber(v.scale);
        return 1;
    }
    // The stored form holds scales up to 32767; beyond (and NaN) is refused.
    static int setScale(CXVideoClip &v, Call &c) {
        double value = 0.0;
        if (!c.context.getReal(value, 0, 0, EE_NOT_NUMBER)) return 0;
        // NaN needs the finite test, because every comparison with it is false and the range test
        // alone would let it through. Negative scales down to -32767 pass.
        if (!std::isfinite(value) || std::fabs(value) > 32767.0) {
            c.context.ensureText();
            return propertyFailed(EE_NOT_NUMBER, c.context.text);
        }
        v.scale = value;
        // Setting a scale of 1 also sets the bit, so the record then carries the field although 1
        // is the default.
        v.setFlag(true, VF_SCALE);
        return 1;
    }
    static int getText(CXVideoClip &v, Call &c) {
        if (v.bytes.empty()) {
            c.context.clear();
            return 1;
        }
        return c.context.copyText(reinterpret_cast<const char *>(v.bytes.data()), uint32_t(v.bytes.size())) ? 1 : 0;
    }
    static int setText(CXVideoClip &v, Call &c) {
        // The span belongs to the context, so its bytes are copied into the clip. Empty text
        // leaves a clip without a movie; rate, scale and flags stay as they were.
        c.context.ensureText();
        const CXTextSpan t = c.context.text;
        v.bytes.assign(reinterpret_cast<const uint8_t *>(t.text), reinterpret_cast<const uint8_t *>(t.text) + t.length);
        return 1;
    }
};

namespace {

using V = CXVideoClipProps;
using Row = CXPropertyRow<CXVideoClip>;

// A null setter goes with a property that has no way to be set, here the size. The dontrefresh row
// ends with the bit that getFlag and setFlag receive as c.flag.
const Row videoClipRows[] = {
    {"size", P_SIZE, PT_INTEGER, "0", V::getSize, nullptr},
    {"dontrefresh", P_DONTREFRESH, PT_BOOLEAN, "false", V::getFlag, V::setFlag, VF_DONT_REFRESH},
    {"framerate", P_FRAMERATE, PT_INTEGER, "", V::getFrameRate, V::setFrameRate},
    {"scale", P_SCALE, PT_TEXT, "1", V::getScale, V::setScale},
    {"text", P_TEXT, PT_TEXT, "", V::getText, V::setText},
};

const CXPropertyTable<CXVideoClip> videoClipTable(videoClipRows);

}  // namespace

const CXPropertyTable<CXVideoClip> &videoClipPropertyTable() { return videoClipTable; }

int CXVideoClip::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                             bool effective) {
    // The lambda passes the same arguments to CXObject, which gives the table a way on to the
    // properties common to all objects.
    return videoClipTable.get(*this, cardId, code, context, index, effective,
                              [&] { return CXObject::getProperty(cardId, code, context, index, effective); });
}

int CXVideoClip::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                             CXTextSpan index) {
    return videoClipTable.set(*this, cardId, code, context, name, index,
                              [&] { return CXObject::setProperty(cardId, code, context, name, index); });
}
