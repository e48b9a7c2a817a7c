// STAND-IN: the minimal forms of the video clip's construction, record and
// copy (see CXVideoClip_standin.h).
#include "CXVideoClip_standin.h"

#include "CXClipBytes.h"
#include "CXStream.h"
#include "CXVideoClip.h"

#include <vector>

namespace {

constexpr uint8_t VIDEO_CLIP_TAG = 21;
// These bits equal VF_FRAME_RATE and VF_SCALE, since both forms of the clip read and write the
// same record.
constexpr uint32_t FLAG_HAS_FRAME_RATE = 0x4000;
constexpr uint32_t FLAG_HAS_SCALE = 0x8000;

// The stored fields, kept as read.
class StandinVideoClip : public CXVideoClip {
public:
    StandinVideoClip() = default;
    StandinVideoClip(const StandinVideoClip &o)
        : CXVideoClip(o), bytes(o.bytes), frameRate(o.frameRate), scale(o.scale) {
        // The base copy constructor gives the copy a new id, so the original's id is put back
        // afterwards.
        id = o.id;
    }
    // For a clip of the plain class only the base part and the id carry over; the three fields
    // below start at their defaults.
    explicit StandinVideoClip(const CXVideoClip &o) : CXVideoClip(o) { id = o.getId(); }
    std::vector<uint8_t> bytes;
    uint16_t frameRate = 0;
    int32_t scale = 65535;
};

CXObject *create() { return new StandinVideoClip; }

int load(CXObject *clip, CXStream *stream, const char *version) {
    int status = clip->loadObjectRecord(stream, version);
    if (status != 0) return status;
    // The cast is unchecked, so the clip passed in must be one that create or copy of this table
    // made.
    auto *v = static_cast<StandinVideoClip *>(clip);
    status = clipReadBytes(v->bytes, stream);
    // Each step runs only while the status is 0, so the first failure skips the rest and is the
    // one returned.
    if (status == 0 && v->getFlag(FLAG_HAS_FRAME_RATE)) status = streamReadUint16(v->frameRate, stream);
    if (status == 0 && v->getFlag(FLAG_HAS_SCALE)) status = streamReadInt32(v->scale, stream);
    if (status == 0) status = clip->loadCustomPropertySets(stream);
    return status;
}

int save(CXObject *clip, CXStream *stream) {
    int status = streamWriteUint8(VIDEO_CLIP_TAG, stream);
    if (status == 0) status = clip->saveObjectRecord(stream);
    if (status != 0) return status;
    // The optional fields follow the flags the object record just wrote.
    StandinVideoClip defaults;
    auto *v = dynamic_cast<StandinVideoClip *>(clip);
    // A clip of another class stores default values, but the flag tests below still ask the clip
    // itself. The fields present thus match the flag word already written, and the record stays
    // readable.
    if (!v) v = &defaults;
    status = clipWriteBytes(v->bytes, stream);
    if (status == 0 && clip->getFlag(FLAG_HAS_FRAME_RATE)) status = streamWriteUint16(v->frameRate, stream);
    if (status == 0 && clip->getFlag(FLAG_HAS_SCALE)) status = streamWriteInt32(v->scale, stream);
    if (status == 0) status = clip->saveCustomPropertySets(stream);
    return status;
}

CXObject *copy(const CXObject *clip) {
    // The derived class is tried first: its objects are plain video clips too, and the other order
    // would lose their stored fields. A null clip fails both casts and gives null.
    if (auto *v = dynamic_cast<const StandinVideoClip *>(clip)) return new StandinVideoClip(*v);
    if (auto *v = dynamic_cast<const CXVideoClip *>(clip)) return new StandinVideoClip(*v);
    return nullptr;
}

// Filled by name, so entries of the same type cannot trade places.
CXVideoClipStandin makeDefaults() {
    CXVideoClipStandin s{};
    s.create = create;
    s.load = load;
    s.save = save;
    s.copy = copy;
    return s;
}

}  // namespace

const CXVideoClipStandin videoClipStandinDefaults = makeDefaults();
// The working table starts as a copy of the defaults, which must be defined above it to be filled
// in first.
CXVideoClipStandin videoClipStandin = videoClipStandinDefaults;
