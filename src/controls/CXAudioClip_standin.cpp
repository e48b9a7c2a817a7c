// STAND-IN: the minimal forms of the audio clip's construction, record and
// copy (see CXAudioClip_standin.h).
#include "CXAudioClip_standin.h"

#include "CXAudioClip.h"
#include "CXClipBytes.h"
#include "CXStream.h"

#include <vector>

namespace {

// Creates, loads, saves and copies audio clips through plain functions gathered in a table of
// pointers. The clips made here are a subclass with its own set of sound fields, filled by load
// and written by save in the same order. Both carry a status along and skip the remaining steps
// after the first nonzero one.
constexpr uint8_t AUDIO_CLIP_TAG = 20;
constexpr uint32_t FLAG_HAS_LOUDNESS = 0x4000;

// The stored fields, kept as read.
class StandinAudioClip : public CXAudioClip {
public:
    StandinAudioClip() = default;
    StandinAudioClip(const StandinAudioClip &o)
        : CXAudioClip(o), samples(o.samples), format(o.format), channels(o.channels), width(o.width),
          rate(o.rate), loudness(o.loudness) {
        id = o.id;
    }
    explicit StandinAudioClip(const CXAudioClip &o) : CXAudioClip(o) { id = o.getId(); }
    // These hide the base class's private fields of the same names; load and save below work on
    // these.
    std::vector<uint8_t> samples;
    uint16_t format = 0, channels = 1, width = 1, rate = 8000, loudness = 100;
};

CXObject *create() { return new StandinAudioClip; }

int load(CXObject *clip, CXStream *stream, const char *version) {
    // The object record comes first because it brings the flags that decide below whether a
    // loudness field follows.
    int status = clip->loadObjectRecord(stream, version);
    if (status != 0) return status;
    // The cast is unchecked, so the clip must be one that create or copy made.
    auto *a = static_cast<StandinAudioClip *>(clip);
    status = clipReadBytes(a->samples, stream);
    if (status == 0) status = streamReadUint16(a->format, stream);
    if (status == 0) status = streamReadUint16(a->channels, stream);
    if (status == 0) status = streamReadUint16(a->width, stream);
    if (status == 0) status = streamReadUint16(a->rate, stream);
    if (status == 0 && a->getFlag(FLAG_HAS_LOUDNESS)) status = streamReadUint16(a->loudness, stream);
    if (status == 0) status = clip->loadCustomPropertySets(stream);
    return status;
}

int save(CXObject *clip, CXStream *stream) {
    // The tag is written here but not read by load, which expects the stream to stand just after
    // it.
    int status = streamWriteUint8(AUDIO_CLIP_TAG, stream);
    if (status == 0) status = clip->saveObjectRecord(stream);
    if (status != 0) return status;
    // The optional fields follow the flags the object record just wrote.
    StandinAudioClip defaults;
    auto *a = dynamic_cast<StandinAudioClip *>(clip);
    if (!a) a = &defaults;
    status = clipWriteBytes(a->samples, stream);
    if (status == 0) status = streamWriteUint16(a->format, stream);
    if (status == 0) status = streamWriteUint16(a->channels, stream);
    if (status == 0) status = streamWriteUint16(a->width, stream);
    if (status == 0) status = streamWriteUint16(a->rate, stream);
    if (status == 0 && clip->getFlag(FLAG_HAS_LOUDNESS)) status = streamWriteUint16(a->loudness, stream);
    if (status == 0) status = clip->saveCustomPropertySets(stream);
    return status;
}

CXObject *copy(const CXObject *clip) {
    // The subclass is tested first, since it would also pass the next test and then lose its own
    // fields to their defaults. A null clip or another type falls through both tests to null.
    if (auto *a = dynamic_cast<const StandinAudioClip *>(clip)) return new StandinAudioClip(*a);
    if (auto *a = dynamic_cast<const CXAudioClip *>(clip)) return new StandinAudioClip(*a);
    return nullptr;
}

// Filled by name, so entries of the same type cannot trade places.
CXAudioClipStandin makeDefaults() {
    // The braces null every pointer, so an entry left unassigned is null and not garbage.
    CXAudioClipStandin s{};
    s.create = create;
    s.load = load;
    s.save = save;
    s.copy = copy;
    return s;
}

}  // namespace

const CXAudioClipStandin audioClipStandinDefaults = makeDefaults();
// A changeable copy, defined after the constant because initialization within a file runs from top
// to bottom.
CXAudioClipStandin audioClipStandin = audioClipStandinDefaults;
