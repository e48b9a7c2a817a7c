// Minimal forms of the card, group, control and clip operations the stack
// calls (see CXStack_standin_stack.h); the full modules replace them.
#include "CXStack_standin_stack.h"

#include "CXAudioClip.h"
#include "CXStream.h"
#include "CXTextConv.h"
#include "CXVideoClip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t GROUP_TAG = 5;
constexpr uint8_t GROUP_END_TAG = 6;
constexpr uint8_t AUDIO_CLIP_TAG = 20;
constexpr uint8_t VIDEO_CLIP_TAG = 21;
constexpr uint32_t GF_MARGINS = 0x80000;
constexpr uint32_t GF_LABEL = 0x200000;
constexpr uint32_t CLIP_FLAG_A = 0x4000; // audio playLoudness, video frameRate
constexpr uint32_t CLIP_FLAG_B = 0x8000; // video scale

// Minimal clips: their stored fields, kept as read.
class StandinAudioClip : public CXAudioClip {
public:
    StandinAudioClip() = default;
    StandinAudioClip(const StandinAudioClip &o)
        : CXAudioClip(o), samples(o.samples), format(o.format), channels(o.channels), width(o.width),
          rate(o.rate), loudness(o.loudness) {
        id = o.id;
    }
    explicit StandinAudioClip(const CXAudioClip &o) : CXAudioClip(o) { id = o.getId(); }
    std::vector<uint8_t> samples;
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
    int32_t scale = 65535;
};

// A uint32 size, then that many bytes; a size beyond what remains fails
// before anything is allocated.
StreamStatus readSizedBytes(std::vector<uint8_t> &out, CXStream *stream) {
    uint32_t size = 0;
    StreamStatus status = streamReadUint32(size, stream);
    if (status != IO_NORMAL) return status;
    uint32_t remaining = 0;
    if (osStreamRemaining(stream, remaining) && size > remaining) return IO_EOF;
    out.resize(size);
    if (size == 0) return IO_NORMAL;
    uint32_t count = size;
    status = streamRead(out.data(), 1, count, stream);
    if (status == IO_NORMAL && count != size) status = IO_EOF;
    return status;
}

StreamStatus writeSizedBytes(const std::vector<uint8_t> &bytes, CXStream *stream) {
    StreamStatus status = streamWriteUint32(uint32_t(bytes.size()), stream);
    if (status == IO_NORMAL && !bytes.empty()) status = streamWrite(bytes.data(), 1, uint32_t(bytes.size()), stream);
    return status;
}

StreamStatus readText(std::string &text, CXStream *stream) {
    char *buffer = nullptr;
    StreamStatus status = streamReadString(buffer, stream, 2);
    if (status == IO_NORMAL) text = buffer ? buffer : "";
    std::free(buffer);
    return status;
}

const char *recordName(uint8_t tag) {
    switch (tag) {
    case 5: return "group";
    case 8: return "button";
    case 10: return "field";
    case 14: return "image";
    case 15: return "scrollbar";
    case 16: return "magnifier";
    case 17: return "colour palette";
    case 18: return "graphic";
    case 19: return "EPS";
    case 23: return "player";
    default: return "unknown";
    }
}

CXObject **childrenOf(CXObject *group) {
    auto *g = dynamic_cast<CXStandinGroup *>(group);
    return g ? &g->children : nullptr;
}

}  // namespace

// --- Groups

CXStandinGroup::~CXStandinGroup() { destroyList(children); }

CXStandinGroup::CXStandinGroup(const CXStandinGroup &other) : CXGroup(other), label(other.label) {
    id = other.id;
    std::memcpy(margins, other.margins, sizeof margins);
    if (!other.children) return;
    const CXObject *c = other.children;
    do {
        CXObject *copy = controlClone(const_cast<CXObject *>(c));
        copy->setOwner(this);
        listAppend(children, copy);
        c = listNext(c);
    } while (c != other.children);
}

CXObject *groupNew() { return new CXStandinGroup; }

int groupLoad(CXObject *group, CXStream *stream, const char *version) {
    auto *g = static_cast<CXStandinGroup *>(group);
    int status = g->loadObjectRecord(stream, version);
    if (status == 0 && g->getFlag(GF_LABEL)) status = readText(g->label, stream);
    for (int i = 0; i < 4 && status == 0 && g->getFlag(GF_MARGINS); ++i) status = streamReadInt16(g->margins[i], stream);
    if (status == 0) status = g->loadCustomPropertySets(stream);
    if (status != 0) return status;
    uint8_t tag = 0;
    status = streamReadUint8(tag, stream);
    if (status != IO_NORMAL) return status;
    if (tag == GROUP_END_TAG) return IO_NORMAL;
    std::fprintf(stderr, "Stack: ERROR can't read %s records in groups yet\n", recordName(tag));
    return IO_ERROR;
}

int groupSave(CXObject *group, CXStream *stream) {
    auto *g = static_cast<CXStandinGroup *>(group);
    int status = streamWriteUint8(GROUP_TAG, stream);
    if (status == 0) status = g->saveObjectRecord(stream);
    if (status == 0 && g->getFlag(GF_LABEL)) status = streamWriteString(g->label.c_str(), stream, 2);
    for (int i = 0; i < 4 && status == 0 && g->getFlag(GF_MARGINS); ++i) status = streamWriteInt16(g->margins[i], stream);
    if (status == 0) status = g->saveCustomPropertySets(stream);
    if (status == 0 && g->children) {
        const CXObject *c = g->children;
        do {
            status = controlSave(const_cast<CXObject *>(c), stream);
            c = listNext(c);
        } while (status == 0 && c != g->children);
    }
    if (status == 0) status = streamWriteUint8(GROUP_END_TAG, stream);
    return status;
}

CXObject *groupTakeChildren(CXObject *group) {
    CXObject **children = childrenOf(group);
    if (!children) return nullptr;
    CXObject *ring = *children;
    *children = nullptr;
    return ring;
}

// --- Controls

CXObject *controlClone(CXObject *control) {
    if (auto *g = dynamic_cast<CXStandinGroup *>(control)) return new CXStandinGroup(*g);
    // Other controls are not built yet; a bare object of the same id
    // stands for them.
    auto *copy = new CXStandinGroup;
    copy->setId(control->getId());
    return copy;
}

CXObject *controlFindById(CXObject *control, ChunkType type, uint32_t objectId) {
    if (control->getId() == objectId && (type == CT_LAYER || control->getType() == type)) return control;
    CXObject **ring = childrenOf(control);
    CXObject *children = ring ? *ring : nullptr;
    if (!children) return nullptr;
    CXObject *c = children;
    do {
        if (CXObject *found = controlFindById(c, type, objectId)) return found;
        c = listNext(c);
    } while (c != children);
    return nullptr;
}

CXObject *controlFindByName(CXObject *control, ChunkType type, CXTextSpan objectName) {
    if ((type == CT_LAYER || control->getType() == type) && control->hasName() &&
        objectName.length == control->getName().size() &&
        textEqualNoCase(objectName.text, control->getName().data(), objectName.length))
        return control;
    CXObject **ring = childrenOf(control);
    CXObject *children = ring ? *ring : nullptr;
    if (!children) return nullptr;
    CXObject *c = children;
    do {
        if (CXObject *found = controlFindByName(c, type, objectName)) return found;
        c = listNext(c);
    } while (c != children);
    return nullptr;
}

uint32_t controlHighestId(CXObject *control) {
    uint32_t top = control->getId();
    CXObject **ring = childrenOf(control);
    CXObject *children = ring ? *ring : nullptr;
    if (!children) return top;
    CXObject *c = children;
    do {
        uint32_t v = controlHighestId(c);
        if (v > top) top = v;
        c = listNext(c);
    } while (c != children);
    return top;
}

int controlSave(CXObject *control, CXStream *stream) {
    if (dynamic_cast<CXStandinGroup *>(control)) return groupSave(control, stream);
    std::fprintf(stderr, "Stack: ERROR can't write %s records yet\n", control->getTypeName());
    return IO_ERROR;
}

// --- Clips

CXObject *clipNew(ChunkType type) {
    if (type == CT_AUDIO_CLIP) return new StandinAudioClip;
    return new StandinVideoClip;
}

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
    if (auto *a = dynamic_cast<const StandinAudioClip *>(clip)) return new StandinAudioClip(*a);
    if (auto *v = dynamic_cast<const StandinVideoClip *>(clip)) return new StandinVideoClip(*v);
    if (auto *a = dynamic_cast<const CXAudioClip *>(clip)) return new StandinAudioClip(*a);
    if (auto *v = dynamic_cast<const CXVideoClip *>(clip)) return new StandinVideoClip(*v);
    return nullptr;
}
