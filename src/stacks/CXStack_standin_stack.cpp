// Minimal forms of the clip operations the stack calls (see
// CXStack_standin_stack.h); the full clips replace them.
#include "CXStack_standin_stack.h"

#include "CXAudioClip.h"
#include "CXStream.h"
#include "CXTextConv.h"
#include "CXVideoClip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Makes, loads, saves and copies clip objects whose records are kept field by field rather than
// played or shown. The chunk type picks the class in clipNew, and the same type later decides
// which fields clipLoad and clipSave handle. Load and save walk one layout: object record, sized
// bytes, fixed fields, fields that depend on a flag, custom property sets; a change to one needs
// the same change in the other. A status other than zero stops the walk and is handed to the
// caller, so the steps after it never run.
constexpr uint8_t AUDIO_CLIP_TAG = 20;
constexpr uint8_t VIDEO_CLIP_TAG = 21;
constexpr uint32_t CLIP_FLAG_A = 0x4000; // audio playLoudness, video frameRate
constexpr uint32_t CLIP_FLAG_B = 0x8000; // video scale

// Minimal clips: their stored fields, kept as read.
class StandinAudioClip : public CXAudioClip {
public:
    StandinAudioClip() = default;
    // The id is set in the body, after the base class has been copied, so the copy carries the
    // source's id whatever the base copy leaves there.
    StandinAudioClip(const StandinAudioClip &o)
        : CXAudioClip(o), samples(o.samples), format(o.format), channels(o.channels), width(o.width),
          rate(o.rate), loudness(o.loudness) {
        id = o.id;
    }
    // Takes a clip that is not a StandinAudioClip: base part and id come across, while samples,
    // format and the rest start from the defaults below.
    explicit StandinAudioClip(const CXAudioClip &o) : CXAudioClip(o) { id = o.getId(); }
    std::vector<uint8_t> samples;
    // These values stay when the record has no such field: a clip without CLIP_FLAG_A loads with
    // loudness 100.
    uint16_t format = 0, channels = 1, width = 1, rate = 8000, loudness = 100;
};

class StandinVideoClip : public CXVideoClip {
public:
    StandinVideoClip() = default;
    StandinVideoClip(const StandinVideoClip &o)
        : CXVideoClip(o), bytes(o.bytes), frameRate(o.frameRate), scale(o.scale) {
        id = o.id;
    }
    explicit StandinVideoClip(const CXVideoClip &o) : CXVideoClip(o) { id = o.getId(); }
    std::vector<uint8_t> bytes;
    uint16_t frameRate = 0;
    // Stays at 65535 when CLIP_FLAG_B is clear, since the record then holds no scale.
    int32_t scale = 65535;
};

// A uint32 size, then that many bytes; a size beyond what remains fails
// before anything is allocated.
StreamStatus readSizedBytes(std::vector<uint8_t> &out, CXStream *stream) {
    uint32_t size = 0;
    StreamStatus status = streamReadUint32(size, stream);
    if (status != IO_NORMAL) return status;
    uint32_t remaining = 0;
    // With a size of 500 and 100 bytes remaining this returns IO_EOF and leaves `out` as it was.
    if (osStreamRemaining(stream, remaining) && size > remaining) return IO_EOF;
    // A size of zero empties `out` and returns before the read, as data() of an empty vector may
    // be null.
    out.resize(size);
    if (size == 0) return IO_NORMAL;
    uint32_t count = size;
    status = streamRead(out.data(), 1, count, stream);
    // count comes back as the number of bytes read, so a short read counts as a failure even when
    // the stream reports IO_NORMAL.
    if (status == IO_NORMAL && count != size) status = IO_EOF;
    return status;
}

StreamStatus writeSizedBytes(const std::vector<uint8_t> &bytes, CXStream *stream) {
    StreamStatus status = streamWriteUint32(uint32_t(bytes.size()), stream);
    // An empty vector still stores its zero size, which readSizedBytes needs to find; only the
    // bytes are left out.
    if (status == IO_NORMAL && !bytes.empty()) status = streamWrite(bytes.data(), 1, uint32_t(bytes.size()), stream);
    return status;
}
}  // namespace

// --- Clips

CXObject *clipNew(ChunkType type) {
    if (type == CT_AUDIO_CLIP) return new StandinAudioClip;
    // Every type other than CT_AUDIO_CLIP gives a video clip. The caller owns the new object.
    return new StandinVideoClip;
}

// The clip must come from clipNew or clipCopy, because the casts below go by type alone without a
// check. On failure it may be partly filled, and it still belongs to the caller.
int clipLoad(CXObject *clip, CXStream *stream, const char *version) {
    int status = clip->loadObjectRecord(stream, version);
    if (status != 0) return status;
    if (clip->getType() == CT_AUDIO_CLIP) {
        auto *a = static_cast<StandinAudioClip *>(clip);
        status = readSizedBytes(a->samples, stream);
        if (status == 0) status = streamReadUint16(a->format, stream);
        if (status == 0) status = streamReadUint16(a->channels, stream);
        if (status == 0) status = streamReadUint16(a->width, stream);
        if (status == 0) status = streamReadUint16(a->rate, stream);
        if (status == 0 && a->getFlag(CLIP_FLAG_A)) status = streamReadUint16(a->loudness, stream);
    } else {
        auto *v = static_cast<StandinVideoClip *>(clip);
        status = readSizedBytes(v->bytes, stream);
        if (status == 0 && v->getFlag(CLIP_FLAG_A)) status = streamReadUint16(v->frameRate, stream);
        if (status == 0 && v->getFlag(CLIP_FLAG_B)) status = streamReadInt32(v->scale, stream);
    }
    if (status == 0) status = clip->loadCustomPropertySets(stream);
    return status;
}

int clipSave(CXObject *clip, CXStream *stream) {
    const bool audio = clip->getType() == CT_AUDIO_CLIP;
    // The tag goes out ahead of the object record. clipLoad does not read it, so whoever calls
    // that must have consumed it already.
    int status = streamWriteUint8(audio ? AUDIO_CLIP_TAG : VIDEO_CLIP_TAG, stream);
    if (status == 0) status = clip->saveObjectRecord(stream);
    if (status != 0) return status;
    // Clips made elsewhere store the defaults of their fields.
    if (audio) {
        StandinAudioClip defaults;
        auto *a = dynamic_cast<StandinAudioClip *>(clip);
        if (!a) a = &defaults;
        status = writeSizedBytes(a->samples, stream);
        if (status == 0) status = streamWriteUint16(a->format, stream);
        if (status == 0) status = streamWriteUint16(a->channels, stream);
        if (status == 0) status = streamWriteUint16(a->width, stream);
        if (status == 0) status = streamWriteUint16(a->rate, stream);
        if (status == 0 && a->getFlag(CLIP_FLAG_A)) status = streamWriteUint16(a->loudness, stream);
    } else {
        StandinVideoClip defaults;
        auto *v = dynamic_cast<StandinVideoClip *>(clip);
        if (!v) v = &defaults;
        status = writeSizedBytes(v->bytes, stream);
        if (status == 0 && v->getFlag(CLIP_FLAG_A)) status = streamWriteUint16(v->frameRate, stream);
        if (status == 0 && v->getFlag(CLIP_FLAG_B)) status = streamWriteInt32(v->scale, stream);
    }
    if (status == 0) status = clip->saveCustomPropertySets(stream);
    return status;
}

CXObject *clipCopy(const CXObject *clip) {
    // The derived classes are tried first: a StandinAudioClip is also a CXAudioClip, and matching
    // it there would drop its samples and fields. A null clip, or an object that is no clip, gives
    // nullptr.
    if (auto *a = dynamic_cast<const StandinAudioClip *>(clip)) return new StandinAudioClip(*a);
    if (auto *v = dynamic_cast<const StandinVideoClip *>(clip)) return new StandinVideoClip(*v);
    if (auto *a = dynamic_cast<const CXAudioClip *>(clip)) return new StandinAudioClip(*a);
    if (auto *v = dynamic_cast<const CXVideoClip *>(clip)) return new StandinVideoClip(*v);
    return nullptr;
}
